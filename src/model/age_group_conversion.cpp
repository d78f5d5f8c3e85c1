/*
 * Converts the factor set to and from one flat JSON object, with both directions using the same
 * eleven keys.
 */
#include "model/age_group_conversion.h"

namespace qvl {

AgeGroupConversion AgeGroupConversion::fromJson(const QJsonValue& v)
{
    JsonObjectReader r(v, "AgeGroupConversion");
    // The defaults never stand in for a missing key: each field is overwritten below, or the read
    // fails.
    AgeGroupConversion c;
    c.yardsToSCM = r.required<double>("yardsToSCM");
    c.useTurnValues = r.required<bool>("useTurnValues");
    c.turnFree = r.required<double>("turnFree");
    c.turnBack = r.required<double>("turnBack");
    c.turnBreast = r.required<double>("turnBreast");
    c.turnFly = r.required<double>("turnFly");
    c.turnIM = r.required<double>("turnIM");
    c.straightFactor = r.required<double>("straightFactor");
    c.ld500to400 = r.required<double>("ld500to400");
    c.ld1000to800 = r.required<double>("ld1000to800");
    c.ld1650to1500 = r.required<double>("ld1650to1500");
    return c;
}

QJsonValue AgeGroupConversion::toJson() const
{
    JsonObjectWriter w("AgeGroupConversion");
    // A key renamed here has to be renamed in `fromJson` as well, or a set written by this method
    // can no longer be read back.
    w.write("yardsToSCM", yardsToSCM);
    w.write("useTurnValues", useTurnValues);
    w.write("turnFree", turnFree);
    w.write("turnBack", turnBack);
    w.write("turnBreast", turnBreast);
    w.write("turnFly", turnFly);
    w.write("turnIM", turnIM);
    w.write("straightFactor", straightFactor);
    w.write("ld500to400", ld500to400);
    w.write("ld1000to800", ld1000to800);
    w.write("ld1650to1500", ld1650to1500);
    return w;
}

} // namespace qvl
