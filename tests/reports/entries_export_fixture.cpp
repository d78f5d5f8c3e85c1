#include "reports/entries_export_fixture.h"

namespace qvl::test {

namespace {

Athlete athlete(const Team& team, const char* last, const char* first, Gender gender)
{
    Athlete a;
    a.teamID = team.id;
    a.lastName = QString::fromUtf8(last);
    a.firstName = QString::fromUtf8(first);
    a.gender = gender;
    return a;
}

MeetEvent event(qint64 number, const char* letter, Gender gender, Stroke stroke, qint64 distance, bool relay,
                qint64 low, qint64 high)
{
    MeetEvent e;
    e.number = number;
    e.letter = QString::fromLatin1(letter);
    e.gender = gender;
    e.stroke = stroke;
    e.distance = distance;
    e.isRelay = relay;
    e.lowAge = low;
    e.highAge = high;
    return e;
}

} // namespace

QDateTime noonOf(int year, int month, int day)
{
    return QDateTime(QDate(year, month, day), QTime(12, 0), Qt::LocalTime).toUTC();
}

QString EntriesExportFixture::meetName()
{
    return QStringLiteral("Tokyo Spring Open, 2027");
}

EntriesExportFixture EntriesExportFixture::make()
{
    EntriesExportFixture f;
    f.sharks.code = QStringLiteral("SHK");
    f.sharks.name = QStringLiteral("Harbor Sharks");
    f.sharks.shortName = QStringLiteral("Sharks");
    f.tokyo.code = QString();
    f.tokyo.name = QStringLiteral("Tokyo Swim Club");
    f.tokyo.shortName = QStringLiteral("TSC");
    f.tokyo.country = QStringLiteral("JPN");

    Athlete ann = athlete(f.sharks, "Lee", "Ann", Gender::female);
    ann.birthDate = noonOf(2015, 3, 15);
    ann.federationID = QStringLiteral(" 1234567 ");
    ann.registrationID = QStringLiteral("031515ANNLEE");
    ann.schoolYear = QStringLiteral("5");
    Athlete taro = athlete(f.tokyo, "Yamada", "Taro", Gender::male);
    taro.birthDate = noonOf(2012, 7, 1);
    taro.nameKana = QStringLiteral("ヤマダ タロウ");
    taro.federationID = QStringLiteral("7654321");
    Athlete hanako = athlete(f.tokyo, "Suzuki", "Hanako", Gender::female);
    hanako.nameKana = QStringLiteral("スズキ ハナコ");
    hanako.manualAge = 12;
    hanako.federationID = QStringLiteral("5550001");
    Athlete zed = athlete(f.sharks, "Ab", "Zed", Gender::male);
    zed.birthDate = noonOf(2010, 1, 1);
    zed.middleName = QStringLiteral("Q");
    Athlete al = athlete(f.sharks, "Abc", "Al", Gender::male);
    al.age = 14;
    al.registrationID = QStringLiteral("USS-AL");
    Athlete formula = athlete(f.sharks, "=HYPERLINK(\"x\")", "Bob", Gender::female);
    formula.birthDate = noonOf(2014, 11, 30);
    Athlete cara = athlete(f.sharks, "Diaz", "Cara", Gender::female);
    cara.birthDate = noonOf(2013, 5, 5);
    Athlete dana = athlete(f.sharks, "Evans", "Dana", Gender::female);
    dana.birthDate = noonOf(2013, 6, 6);
    const QUuid deleted = QUuid::createUuid();

    f.meet.name = meetName();
    f.meet.startDate = noonOf(2027, 4, 10);
    f.meet.endDate = noonOf(2027, 4, 11);
    f.meet.ageUpDate = noonOf(2027, 4, 1);
    f.meet.courseMode.raw = QStringLiteral("L");
    f.meet.city = QStringLiteral("Tokyo");
    f.meet.location = QStringLiteral("Tatsumi");
    MeetEvent girls100Free = event(1, "", Gender::female, Stroke::free, 100, false, 11, 12);
    girls100Free.rounds = QStringLiteral("pf");
    girls100Free.session = 1;
    MeetEvent boys50Back = event(2, "", Gender::male, Stroke::back, 50, false, 0, 99);
    MeetEvent girls200IM = event(3, "A", Gender::female, Stroke::im, 200, false, 13, 14);
    MeetEvent mixedMedley = event(4, "", Gender::mixed, Stroke::im, 200, true, 0, 99);
    MeetEvent womenFreeRelay = event(5, "", Gender::female, Stroke::free, 400, true, 0, 12);
    MeetEvent diving = event(6, "", Gender::female, Stroke::diving, 1, false, 0, 99);
    MeetEvent resultEvent = event(7, "", Gender::female, Stroke::free, 50, false, 0, 99);
    resultEvent.kind = EventKind::result;
    f.meet.events = {womenFreeRelay, girls100Free, boys50Back, girls200IM, mixedMedley, diving, resultEvent};

    const auto entry = [&](const MeetEvent& e, const Athlete* a) {
        MeetEntry m;
        m.meetID = f.meet.id;
        m.eventID = e.id;
        if (a)
            m.athleteID = a->id;
        m.isRelay = e.isRelay;
        return m;
    };
    std::vector<MeetEntry> entries;
    MeetEntry annFree = entry(girls100Free, &ann);
    annFree.customTime = 65.32;
    annFree.customCourse = Course::lcm;
    annFree.heat = 2;
    annFree.lane = 4;
    annFree.isBonus = true;
    entries.push_back(annFree);
    MeetEntry formulaFree = entry(girls100Free, &formula);
    formulaFree.notes = QStringLiteral("+1 coach call, then \"check\"");
    formulaFree.isExhibition = true;
    entries.push_back(formulaFree);
    MeetEntry typed = entry(girls100Free, nullptr);
    typed.manualAthleteName = QStringLiteral("  Mary  Jo   Smith ");
    typed.teamID = f.sharks.id;
    typed.customTime = 59.10;
    typed.customCourse = Course::lcm;
    entries.push_back(typed);
    MeetEntry hanakoFree = entry(girls100Free, &hanako);
    entries.push_back(hanakoFree);
    MeetEntry alScratched = entry(girls100Free, &al);
    alScratched.isScratched = true;
    entries.push_back(alScratched);
    MeetEntry taroBack = entry(boys50Back, &taro);
    taroBack.customTime = 28.45;
    taroBack.customCourse = Course::lcm;
    entries.push_back(taroBack);
    entries.push_back(entry(boys50Back, &al));
    MeetEntry zedBack = entry(boys50Back, &zed);
    zedBack.isScratched = false;
    entries.push_back(zedBack);
    MeetEntry annIM = entry(girls200IM, &ann);
    entries.push_back(annIM);
    MeetEntry typedLower = entry(girls200IM, nullptr);
    typedLower.manualAthleteName = QStringLiteral("mary jo smith");
    typedLower.teamID = f.sharks.id;
    entries.push_back(typedLower);
    MeetEntry hanakoIM = entry(girls200IM, &hanako);
    hanakoIM.customTime = 3725.5;
    entries.push_back(hanakoIM);
    MeetEntry relayOnly = entry(girls200IM, &cara);
    relayOnly.isRelayOnly = true;
    entries.push_back(relayOnly);

    MeetEntry medleyB = entry(mixedMedley, nullptr);
    medleyB.teamID = f.sharks.id;
    medleyB.relayLetter = QStringLiteral("B");
    medleyB.relayLegs = {ann.id, zed.id};
    entries.push_back(medleyB);
    MeetEntry medleyA = entry(mixedMedley, nullptr);
    medleyA.teamID = f.sharks.id;
    medleyA.relayLetter = QStringLiteral("A");
    medleyA.relayLegs = {zed.id, ann.id, al.id, formula.id};
    entries.push_back(medleyA);
    MeetEntry freeRelay = entry(womenFreeRelay, nullptr);
    freeRelay.teamID = f.sharks.id;
    freeRelay.relayLetter = QStringLiteral("A");
    freeRelay.relayLegs = {ann.id, cara.id, dana.id, formula.id, hanako.id, taro.id};
    freeRelay.customTime = 250.5;
    entries.push_back(freeRelay);
    MeetEntry tokyoRelay = entry(womenFreeRelay, nullptr);
    tokyoRelay.teamID = f.tokyo.id;
    tokyoRelay.relayLetter = QStringLiteral("B");
    tokyoRelay.relayLegs = {hanako.id, std::nullopt, deleted, ann.id};
    entries.push_back(tokyoRelay);
    MeetEntry dive = entry(diving, &ann);
    entries.push_back(dive);
    entries.push_back(entry(resultEvent, &ann));

    // Hanako's 100 free seed comes from a swim; the medley relays from the
    // team's stored relay time.
    Meet past;
    past.name = QStringLiteral("Winter Cup");
    past.startDate = noonOf(2027, 1, 20);
    past.endDate = past.startDate;
    past.courseMode.raw = QStringLiteral("L");
    SwimResult swim;
    swim.meetID = past.id;
    swim.athleteID = hanako.id;
    swim.teamID = f.tokyo.id;
    swim.gender = Gender::female;
    swim.stroke = Stroke::free;
    swim.distance = 100;
    swim.course = Course::lcm;
    swim.time = 70.5;
    f.db.results = {swim};
    RelayBestTime stored;
    stored.teamID = f.sharks.id;
    stored.stroke = Stroke::im;
    stored.distance = 200;
    stored.gender = Gender::mixed;
    stored.letter = QStringLiteral("A");
    stored.time = 130.0;
    stored.course = Course::lcm;
    f.db.relayBestTimes = {stored};

    f.db.teams = {f.sharks, f.tokyo};
    f.db.athletes = {ann, taro, hanako, zed, al, formula, cara, dana};
    f.db.meets = {past, f.meet};
    f.db.entries = {};
    for (auto& e : entries)
        f.db.entries.append(e);
    return f;
}

} // namespace qvl::test
