#pragma once

// The "Course Converter" page without its widgets: one time converted by the
// database's conversion set and by the standard coach factors (with the NCAA
// rows from long course to yards, and altitude adjustments when both courses
// are the same), and pasted batches of times. It reads only the database's
// preferences and writes nothing to it.

#include "analysis/tools/coach_factor_conversion.h"
#include "analysis/tools/converter_batch.h"
#include "model/enums.h"

#include <QList>
#include <QObject>
#include <QString>

#include <optional>
#include <vector>

namespace qvl {

class StoreFace;

struct ConverterResultRow {
    QString label;
    QString detail; // empty for none
    QString value;
    bool operator==(const ConverterResultRow&) const = default;
};

struct ConverterBatchRowTexts {
    QString input;
    QString event;
    QString from;
    QString to;
    QString note;
    bool operator==(const ConverterBatchRowTexts&) const = default;
};

class CourseConverterModel : public QObject {
    Q_OBJECT
public:
    explicit CourseConverterModel(StoreFace& store, QObject* parent = nullptr);

    static QString methodTitle(ConverterMethod method);

    ConverterMethod method() const { return m_method; }
    // A new method or stroke keeps the distance among the offered ones.
    void setMethod(ConverterMethod method);
    double time() const { return m_time; }
    void setTime(double seconds);
    Stroke stroke() const { return m_stroke; }
    void setStroke(Stroke stroke);
    qint64 distance() const { return m_distance; }
    void setDistance(qint64 distance);
    Course from() const { return m_from; }
    void setFrom(Course course);
    Course to() const { return m_to; }
    void setTo(Course course);
    Gender gender() const { return m_gender; }
    void setGender(Gender gender);
    void swapCourses();

    QList<qint64> distanceOptions() const;
    // Female first, then male, named as the database names genders.
    QList<std::pair<Gender, QString>> genderRows() const;
    QString methodSubtitle() const;
    bool isAltitudeMode() const { return m_from == m_to; }

    // ----- the result card -----
    bool showsResult() const { return m_time > 0; }
    QString resultTitle() const;
    QList<ConverterResultRow> altitudeRows() const;
    QString noAltitudeText() const;
    // Database, standard factors, and from LCM to yards the two NCAA rows.
    QList<ConverterResultRow> conversionRows() const;
    QString copyText() const;
    void copyConversion();

    // ----- the batch -----
    const QString& batchText() const { return m_batchText; }
    void setBatchText(const QString& text);
    const std::vector<ConverterBatchRow>& batchRows() const { return m_batchRows; }
    bool canConvertBatch() const;
    void convertBatch();
    void clearBatch();
    QList<ConverterBatchRowTexts> batchRowTexts() const;
    void copyBatchResults();

Q_SIGNALS:
    void changed();

private:
    void snapDistance();
    ConversionSet conversionSet() const;
    qint64 pairedDistance() const;
    double databaseValue(bool* converted = nullptr) const;
    std::optional<double> ncaaValue(bool women) const;

    StoreFace& m_store;
    ConverterMethod m_method = ConverterMethod::database;
    double m_time = 0;
    Stroke m_stroke = Stroke::free;
    qint64 m_distance = 100;
    Course m_from = Course::scy;
    Course m_to = Course::lcm;
    Gender m_gender = Gender::female;
    QString m_batchText;
    std::vector<ConverterBatchRow> m_batchRows;
};

} // namespace qvl
