#pragma once

// The Course Conversion page without widgets: one time converted from one
// course to another with the conversion set the database's preferences name,
// the line that shows it, the card's subtitle naming the set, and the rows of
// the published factor table. Nothing here writes to the database. Main
// thread only.

#include "model/enums.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUuid>

namespace qvl {

class StoreFace;

class ConversionPageModel : public QObject {
    Q_OBJECT
public:
    // One row of the factor table: its texts in column order (a short row
    // leaves the last cells empty).
    struct ConvRow {
        QUuid id;
        QStringList fields;
        QString field(qsizetype column) const { return fields.value(column); }
    };

    explicit ConversionPageModel(StoreFace& store, QObject* parent = nullptr);

    StoreFace& store() const { return m_store; }

    // ----- inputs -----
    double time() const { return m_time; }
    Course from() const { return m_from; }
    Course to() const { return m_to; }
    Stroke stroke() const { return m_stroke; }
    qint64 distance() const { return m_distance; }
    Gender gender() const { return m_gender; }
    void setTime(double seconds);
    void setFrom(Course course);
    void setTo(Course course);
    void setStroke(Stroke stroke);
    void setDistance(qint64 distance);
    void setGender(Gender gender);

    // ----- fixed choices -----
    static const QList<Course>& courses();
    static const QList<qint64>& distances();
    // "SCY", "SCM", "LCM".
    static QString courseName(Course course);
    // "Y", "S", "L".
    static QString courseLetter(Course course);
    // "Free", "Back" … "Dive".
    static QString strokeShortName(Stroke stroke);

    // ----- derived -----
    // "Uses the conversion set selected in Preferences (…)".
    QString subtitle() const;
    // "Enter a time", or "1:00.00Y → 1:06.60S'  (100 SCM Free)".
    QString resultLine() const;
    // The distance named in the result line: freestyle's usual event in the
    // target course (500 yards ↔ 400 metres, 1000 ↔ 800, 1650 ↔ 1500).
    static qint64 displayedDistance(Stroke stroke, qint64 distance, Course from, Course to);
    static QString factorNote();
    static QStringList factorColumns();
    // Made afresh each time, whatever the inputs.
    static QList<ConvRow> factorRows();

Q_SIGNALS:
    void changed();

private:
    StoreFace& m_store;
    double m_time = 0;
    Course m_from = Course::scy;
    Course m_to = Course::scm;
    Stroke m_stroke = Stroke::free;
    qint64 m_distance = 100;
    Gender m_gender = Gender::female;
};

} // namespace qvl
