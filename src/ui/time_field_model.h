#pragma once

// The editing rules of a swim-time field, apart from the widget.
//
// The field shows its bound time as time text and lets the user type freely;
// the bound value is written only by `commit()`: on Return, when the field
// loses the focus, when it goes away with typed text in it, or when the grid
// it sits in commits its pending edits. A half-typed time never reaches the
// model. A blank field, or "NT" and the other no-time words, commits as no
// time (0); text that cannot be read as a time writes nothing: the bound
// value stays, the typed text stays for the user to put right, and
// `problem()` says why. Main thread only.

#include "model/enums.h"
#include "ui/flow_commits.h"

#include <QString>
#include <QUuid>

#include <functional>
#include <optional>

namespace qvl {

class TimeFieldModel {
public:
    using Getter = std::function<double()>;
    using Setter = std::function<void(double)>;

    TimeFieldModel(Getter seconds, Setter setSeconds);
    ~TimeFieldModel();
    TimeFieldModel(const TimeFieldModel&) = delete;
    TimeFieldModel& operator=(const TimeFieldModel&) = delete;

    // The text of a time as the field shows it: blank for no time, with the
    // decimal comma when times use it.
    static QString displayText(double seconds);

    const QString& text() const { return m_text; }
    bool isTyped() const { return m_typed; }
    const QUuid& commitID() const { return m_commitID; }

    // The grid's pending commits, when the field sits in a grid.
    void setCommits(FlowCommits* commits) { m_commits = commits; }
    // Told whenever the model sets the text itself.
    void setTextSink(std::function<void(const QString&)> sink) { m_textSink = std::move(sink); }
    // Why the last commit left the bound value as it was ("Not a time: …");
    // empty once the text is a time again, typed over or replaced.
    const QString& problem() const { return m_problem; }
    // Told whenever `problem()` changes.
    void setProblemSink(std::function<void(const QString&)> sink) { m_problemSink = std::move(sink); }
    // What a typed text commits as: 0 for a blank field and the no-time words
    // ("NT", "NS", "DQ", "SCR", "DNF", any case), the time it reads as, none
    // for anything else (letters that are no such word, a letter after the
    // time, a negative time). With `course`, a course letter after a complete
    // time ("1:02.34Y") is taken and handed back there.
    static std::optional<double> typedSeconds(const QString& text, std::optional<Course>* course = nullptr);
    // A field whose record has a course takes a course letter after the time,
    // as files write it. A commit of a time with a letter gives `sink` the
    // time and the course together, in place of the time alone, so that the
    // holder writes both as one edit (one undo step); the time itself is the
    // holder's to store.
    using TimeAndCourseSink = std::function<void(double seconds, Course course)>;
    void setCourseLetterSink(TimeAndCourseSink sink) { m_courseSink = std::move(sink); }

    // The field came on screen.
    void appear();
    // The bound value changed elsewhere: shown unless the field is focused
    // with text typed since its last commit.
    void boundValueChanged(bool focusedNow);
    // Losing the focus commits. Unreadable text is told (announced too, see
    // announceFieldProblem), then the field shows the time it kept, still
    // marked with why: a field the coach has left shows the value it
    // holds, never a typo that reads as stored, and says what was not
    // taken.
    void focusChanged(bool focusedNow);
    // The user changed the text; only typing into the focused field counts.
    void textChanged(const QString& text, bool focusedNow);
    // Return.
    void submit() { commit(); }
    // The field leaves the screen: typed text is committed (a typo is
    // announced), a clean field withdraws its pending commit.
    void disappear();

    // Withdraws the pending commit and reads the text. Unreadable text is
    // kept, with the problem told; otherwise the time is rounded to
    // hundredths (halves away from zero), written when it differs from the
    // bound value by more than 0.0001, and the bound value is shown again.
    void commit();

private:
    void setText(const QString& text);
    void setProblem(const QString& problem);

    Getter m_seconds;
    Setter m_setSeconds;
    QString m_text;
    bool m_typed = false;
    QUuid m_commitID = QUuid::createUuid();
    FlowCommits* m_commits = nullptr;
    std::function<void(const QString&)> m_textSink;
    QString m_problem;
    std::function<void(const QString&)> m_problemSink;
    TimeAndCourseSink m_courseSink;
};

} // namespace qvl
