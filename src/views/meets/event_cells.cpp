/*
 * Builds the live controls that sit in the cells of the meet events table and the delegate that
 * creates, fills, places and paints around them. The delegate picks a cell class from the model's
 * current face and the column, and ties it to an event ID and not to a row number. Values flow
 * from the model through setEditorData into showValues; edits flow back from a control's signal to
 * a model setter called with that same ID. A mouse press on a tracked control travels separately,
 * from the cell's event filter through pressed to the delegate's cellPressed. Filling a menu or an
 * integer field blocks its signals, so a refresh does not come back as an edit.
 */
#include "views/meets/event_cells.h"

#include "model/dates.h"
#include "model/localization.h"
#include "ui/fitting_combo_box.h"
#include "ui/kit_style.h"
#include "ui/select_all_fields.h"
#include "ui/time_field.h"
#include "views/meets/event_choices.h"
#include "views/meets/meet_form_controls.h"

#include <QApplication>
#include <QComboBox>
#include <QResizeEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>

namespace qvl {

namespace event_cells {
namespace {

using Face = EventsTableModel::Face;
using IntField = EventsTableModel::IntField;

// Constructing the layout with the cell as parent installs it there, so the cell owns it and
// callers only add widgets. The vertical margins are zero to leave the row's whole height to the
// controls.
QHBoxLayout* rowLayout(QWidget* cell, double spacing, double zoom)
{
    auto* layout = new QHBoxLayout(cell);
    layout->setContentsMargins(kit::zoomedPixels(2, zoom), 0, kit::zoomedPixels(2, zoom), 0);
    layout->setSpacing(kit::zoomedPixels(spacing, zoom));
    return layout;
}

// Keeps the order of the choices, so a menu position is also an index into the same choice list.
// The cells that look up `choices[index]` after a pick depend on this.
template <typename T>
QStringList labelsOf(const std::vector<Choice<T>>& choices)
{
    QStringList labels;
    for (const auto& choice : choices)
        labels.append(choice.label);
    return labels;
}

// "#": the number and the letter.
class NumberCell : public EventCell {
public:
    NumberCell(EventsTableModel& model, const QUuid& id, double zoom, QWidget* parent)
        : EventCell(model, id, zoom, parent)
    {
        auto* layout = rowLayout(this, 2, zoom);
        m_number = track(new SelectAllIntField(QString(), this));
        m_number->setObjectName(QStringLiteral("eventNumber"));
        m_number->setFixedWidth(px(36));
        m_letter = track(new QLineEdit(this));
        m_letter->setObjectName(QStringLiteral("eventLetter"));
        m_letter->setFixedWidth(px(22));
        layout->addWidget(m_number);
        layout->addWidget(m_letter);
        layout->addStretch(1);
        connect(m_number, &SelectAllIntField::valueEdited, this,
                [this](qint64 value) { m_model.setInteger(m_id, IntField::number, value); });
        // editingFinished comes on Return and on loss of focus, so the letter is stored once per
        // finished edit and not on each keystroke.
        connect(m_letter, &QLineEdit::editingFinished, this, [this] {
            m_model.setLetter(m_id, m_letter->text());
            // Return keeps the focus here: show what was stored, not what was typed.
            const QSignalBlocker block(m_letter);
            m_letter->setText(m_model.currentEvent(m_id).letter);
        });
    }

    void showValues(const MeetEvent& event) override
    {
        showInteger(m_number, event.number);
        showText(m_letter, event.letter);
    }

private:
    SelectAllIntField* m_number;
    QLineEdit* m_letter;
};

// The choices depend on the meet's gender designation, so both the display and the handler ask the
// model for it afresh and do not keep a list from construction time.
class GenderCell : public EventCell {
public:
    GenderCell(EventsTableModel& model, const QUuid& id, double zoom, QWidget* parent)
        : EventCell(model, id, zoom, parent)
    {
        auto* layout = rowLayout(this, 2, zoom);
        m_menu = track(new QComboBox(this));
        m_menu->setObjectName(QStringLiteral("eventGender"));
        layout->addWidget(m_menu, 1);
        // QComboBox emits activated only for a choice by the user, not for setCurrentIndex, so
        // showing a value cannot reach this handler. The index is checked against the list built
        // now, which may differ in length from the one the menu was filled with.
        connect(m_menu, &QComboBox::activated, this, [this](int index) {
            const auto choices = genderChoices(m_model.genderDesignation());
            if (index >= 0 && size_t(index) < choices.size())
                m_model.setGender(m_id, choices[size_t(index)].value);
        });
    }

    void showValues(const MeetEvent& event) override
    {
        const auto choices = genderChoices(m_model.genderDesignation());
        showMenu(m_menu, labelsOf(choices), {}, choiceIndex(choices, event.gender));
    }

private:
    QComboBox* m_menu;
};

// Two age fields with the range in words beside them. The words are derived from the numbers and
// are shown in full, in a short form or not at all, depending on the width left for the label.
class AgesCell : public EventCell {
public:
    AgesCell(EventsTableModel& model, const QUuid& id, double zoom, QWidget* parent)
        : EventCell(model, id, zoom, parent)
    {
        auto* layout = rowLayout(this, 2, zoom);
        m_low = track(new SelectAllIntField(QString(), this));
        m_low->setObjectName(QStringLiteral("eventLowAge"));
        m_low->setFixedWidth(px(30));
        m_high = track(new SelectAllIntField(QString(), this));
        m_high->setObjectName(QStringLiteral("eventHighAge"));
        m_high->setFixedWidth(px(34));
        auto* dash = new QLabel(QStringLiteral("–"), this);
        m_label = new QLabel(this);
        m_label->setObjectName(QStringLiteral("eventAgeLabel"));
        m_label->setFont(kit::font(kit::captionSize, zoom));
        // The words say again what the numbers say: in a narrow column they
        // go (to the tooltip) rather than show cut.
        m_label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        kit::setTextColor(m_label, kit::secondaryText(m_label->palette()));
        layout->addWidget(m_low);
        layout->addWidget(dash);
        layout->addWidget(m_high);
        layout->addWidget(m_label, 1);
        connect(m_low, &SelectAllIntField::valueEdited, this,
                [this](qint64 value) { m_model.setInteger(m_id, IntField::lowAge, value); });
        connect(m_high, &SelectAllIntField::valueEdited, this,
                [this](qint64 value) { m_model.setInteger(m_id, IntField::highAge, value); });
    }

    void showValues(const MeetEvent& event) override
    {
        showInteger(m_low, event.lowAge);
        showInteger(m_high, event.highAge);
        // Both forms are kept as members because a later resize has to choose between them again
        // without having the event at hand.
        m_words = ageRangeLabel(event.lowAge, event.highAge);
        m_shortWords = shortAgeWords(event.lowAge, event.highAge);
        fitWords();
    }

protected:
    // A column width change brings no new values, so the choice of words has to be made here as
    // well as in showValues.
    void resizeEvent(QResizeEvent* event) override
    {
        EventCell::resizeEvent(event);
        fitWords();
    }

private:
    // "6U" and "15+": what a band with an open end says in a column too
    // narrow for "6 & Under" (a closed band's words are as short as its
    // numbers already).
    static QString shortAgeWords(qint64 low, qint64 high)
    {
        // A low age below 1 means no lower limit and a high age of 99 or more means no upper one.
        // So 0 and 6 give "6U", and 15 and 99 give "15+". A closed band such as 9 and 10 gives an
        // empty string, and so does 0 and 99, which is open at both ends.
        if (low < 1 && high >= 1 && high < 99)
            return QString::number(high) + QLatin1Char('U');
        if (low >= 1 && high >= 99)
            return QString::number(low) + QLatin1Char('+');
        return {};
    }

    // Tries the full words, then the short ones, then shows nothing. Widths are measured with the
    // label's own font, which is smaller or larger with the zoom, against the room inside its
    // margins. An empty candidate counts as not fitting, so a missing short form falls through to
    // the empty label.
    void fitWords()
    {
        const auto fits = [this](const QString& words) {
            return !words.isEmpty()
                && m_label->fontMetrics().horizontalAdvance(words) <= m_label->contentsRect().width();
        };
        const QString shown = fits(m_words) ? m_words : fits(m_shortWords) ? m_shortWords : QString();
        // Setting a label's text asks for a new layout, and this runs inside resizeEvent, so an
        // unchanged text is left alone.
        if (m_label->text() != shown)
            m_label->setText(shown);
        // The tooltip carries the full words only when the label does not; an empty string removes
        // one left over from a narrower width.
        setToolTip(shown == m_words ? QString() : m_words);
    }

    SelectAllIntField* m_low;
    SelectAllIntField* m_high;
    QLabel* m_label;
    QString m_words;
    QString m_shortWords;
};

// "Event": the distance, or the dive count and board of a diving event,
// then the stroke. A diving row has two lines: the dives and the board, then
// the stroke under them, so that the three pickers never lie over each other
// in a column as narrow as a laptop's table gives it.
class StrokeCell : public EventCell {
public:
    StrokeCell(EventsTableModel& model, const QUuid& id, double zoom, QWidget* parent)
        : EventCell(model, id, zoom, parent)
    {
        // A grid, unlike the single-row layout of the other cells, because the stroke menu has to
        // be able to move to a second line.
        m_grid = new QGridLayout(this);
        m_grid->setContentsMargins(px(2), 0, px(2), 0);
        m_grid->setHorizontalSpacing(px(4));
        m_grid->setVerticalSpacing(px(2));
        m_distance = track(new SelectAllIntField(QString(), this));
        m_distance->setObjectName(QStringLiteral("eventDistance"));
        m_distance->setFixedWidth(px(50));
        // As wide as the text they show ("6 dives", "3 m platform").
        const auto fitting = [this](const char* name) {
            auto* box = new FittingComboBox(this);
            box->setObjectName(QString::fromLatin1(name));
            // Under this policy QComboBox bases its own size hint on the minimum contents length
            // set below and not on the longest entry, so one long entry in the list does not force
            // the closed box wide.
            box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
            box->setMinimumContentsLength(3);
            box->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
            return box;
        };
        m_dives = track(fitting("eventDives"));
        m_board = track(fitting("eventBoard"));
        m_stroke = track(new QComboBox(this));
        m_stroke->setObjectName(QStringLiteral("eventStroke"));
        // Gives the grid a valid arrangement before the first event arrives. It does not hide the
        // dive menus; showValues does that, so it has to run before the cell is of use.
        place(false);
        connect(m_distance, &SelectAllIntField::valueEdited, this,
                [this](qint64 value) { m_model.setInteger(m_id, IntField::distance, value); });
        connect(m_dives, &QComboBox::activated, this, [this](int index) {
            const auto choices = diveCountChoices();
            if (index >= 0 && size_t(index) < choices.size())
                m_model.setNumDives(m_id, choices[size_t(index)].value);
        });
        connect(m_board, &QComboBox::activated, this, [this](int index) {
            const auto choices = boardChoices();
            if (index >= 0 && size_t(index) < choices.size())
                m_model.setDiveBoard(m_id, choices[size_t(index)].value);
        });
        // The stroke list depends on the event, so the handler reads the choice stored with the
        // menu item and does not rebuild the list. What is written is then the entry the user saw,
        // whatever its position.
        connect(m_stroke, &QComboBox::activated, this,
                [this](int index) { m_model.setStrokeChoice(m_id, m_stroke->itemData(index).toString()); });
    }

    void showValues(const MeetEvent& event) override
    {
        const bool diving = event.isDiving();
        // The arrangement and the visibility have to change together: a widget taken out of the
        // grid stays a child of the cell with its old geometry, and would lie over the others if
        // it were not hidden.
        place(diving);
        m_distance->setVisible(!diving);
        m_dives->setVisible(diving);
        m_board->setVisible(diving);
        // All the controls are filled, the hidden ones too, so they hold current values when the
        // event changes between diving and swimming.
        showInteger(m_distance, event.distance);
        const auto dives = diveCountChoices();
        showMenu(m_dives, labelsOf(dives), {}, choiceIndex(dives, event.numDives));
        const auto boards = boardChoices();
        showMenu(m_board, labelsOf(boards), {}, choiceIndex(boards, event.diveBoard));
        const QStringList choices = strokeChoicesFor(event);
        QStringList labels;
        QVariantList data;
        for (const QString& choice : choices) {
            labels.append(strokeChoiceLabel(choice));
            data.append(choice);
        }
        // indexOf gives -1 when the event's stroke is not among the choices, and showMenu turns
        // that into no selection.
        showMenu(m_stroke, labels, data, int(choices.indexOf(strokeChoice(event))));
    }

private:
    // One line (the distance, the stroke) or two (the dives and the board,
    // the stroke under them).
    void place(bool diving)
    {
        // showValues runs on every refresh, so the grid is rebuilt only when the kind changes.
        // m_placed starts empty, which is not the same as false, so the constructor's place(false)
        // is carried out.
        if (m_placed && *m_placed == diving)
            return;
        m_placed = diving;
        // All four are taken out first, because adding a widget that is still in the grid would
        // leave it with two entries. removeWidget does nothing for one that is not there, and it
        // neither deletes nor hides the widget.
        for (QWidget* w : {static_cast<QWidget*>(m_distance), static_cast<QWidget*>(m_dives),
                           static_cast<QWidget*>(m_board), static_cast<QWidget*>(m_stroke)})
            m_grid->removeWidget(w);
        if (diving) {
            m_grid->addWidget(m_dives, 0, 0);
            m_grid->addWidget(m_board, 0, 1, Qt::AlignLeft);
            // The stroke spans all three columns on the second line, so its width is not bound to
            // that of the dives menu above it.
            m_grid->addWidget(m_stroke, 1, 0, 1, 3);
        } else {
            m_grid->addWidget(m_distance, 0, 0);
            m_grid->addWidget(m_stroke, 0, 1, 1, 2);
        }
        // Only the third column stretches. The dives and the board therefore stay together at the
        // left, and the spare width goes to the stroke, which spans that column in both
        // arrangements.
        for (int c = 0; c < 3; ++c)
            m_grid->setColumnStretch(c, c == 2 ? 1 : 0);
    }

    QGridLayout* m_grid;
    SelectAllIntField* m_distance;
    QComboBox* m_dives;
    QComboBox* m_board;
    QComboBox* m_stroke;
    std::optional<bool> m_placed;
};

// The rounds choices take no argument from the model or the event, so the handler can index the
// same list that filled the menu.
class RoundsCell : public EventCell {
public:
    RoundsCell(EventsTableModel& model, const QUuid& id, double zoom, QWidget* parent)
        : EventCell(model, id, zoom, parent)
    {
        auto* layout = rowLayout(this, 2, zoom);
        m_menu = track(new QComboBox(this));
        m_menu->setObjectName(QStringLiteral("eventRounds"));
        layout->addWidget(m_menu, 1);
        connect(m_menu, &QComboBox::activated, this, [this](int index) {
            if (index >= 0 && size_t(index) < roundsChoices().size())
                m_model.setRounds(m_id, roundsChoices()[size_t(index)].value);
        });
    }

    void showValues(const MeetEvent& event) override
    {
        showMenu(m_menu, labelsOf(roundsChoices()), {}, choiceIndex(roundsChoices(), event.rounds));
    }

private:
    QComboBox* m_menu;
};

// A cell for one plain integer of the event. The field kind given at construction selects both
// what showValues reads and what an edit writes, so the two cannot point at different fields.
class IntegerCell : public EventCell {
public:
    IntegerCell(EventsTableModel& model, const QUuid& id, IntField field, double width, const QString& name,
                double zoom, QWidget* parent)
        : EventCell(model, id, zoom, parent), m_fieldKind(field)
    {
        auto* layout = rowLayout(this, 2, zoom);
        m_field = track(new SelectAllIntField(QString(), this));
        m_field->setObjectName(name);
        m_field->setFixedWidth(px(width));
        layout->addWidget(m_field);
        layout->addStretch(1);
        connect(m_field, &SelectAllIntField::valueEdited, this,
                [this](qint64 value) { m_model.setInteger(m_id, m_fieldKind, value); });
    }

    void showValues(const MeetEvent& event) override
    {
        showInteger(m_field, EventsTableModel::integer(event, m_fieldKind));
    }

private:
    IntField m_fieldKind;
    SelectAllIntField* m_field;
};

// One qualifying time of the event. The cut kind selects which of the model's times is read and
// written, so the same class serves all the cut columns of the fees face.
class CutCell : public EventCell {
public:
    CutCell(EventsTableModel& model, const QUuid& id, EventsTableModel::Cut cut, double zoom, QWidget* parent)
        : EventCell(model, id, zoom, parent), m_cut(cut)
    {
        auto* layout = rowLayout(this, 2, zoom);
        m_field = track(new TimeField(QString(), 68, this));
        m_field->setZoom(zoom);
        // The line edit inside the time field receives the mouse presses itself, so a filter on
        // the TimeField alone would miss them and a click on the time would not be reported as
        // pressed.
        m_field->lineEdit()->installEventFilter(this);
        m_field->setObjectName(QStringLiteral("eventCut"));
        layout->addWidget(m_field);
        layout->addStretch(1);
        connect(m_field, &TimeField::secondsEdited, this,
                [this](double seconds) { m_model.setCut(m_id, m_cut, seconds); });
    }

    // The time is asked of the model by event ID and cut kind; the event passed in is not used.
    void showValues(const MeetEvent&) override { m_field->setSeconds(m_model.cut(m_id, m_cut)); }

private:
    EventsTableModel::Cut m_cut;
    TimeField* m_field;
};

class FeeCell : public EventCell {
public:
    FeeCell(EventsTableModel& model, const QUuid& id, double zoom, QWidget* parent)
        : EventCell(model, id, zoom, parent)
    {
        auto* layout = rowLayout(this, 2, zoom);
        m_field = track(new SelectAllDoubleField(QString(), std::nullopt, this));
        m_field->setObjectName(QStringLiteral("eventFee"));
        m_field->setFixedWidth(px(50));
        layout->addWidget(m_field);
        layout->addStretch(1);
        connect(m_field, &SelectAllDoubleField::valueEdited, this,
                [this](double value) { m_model.setFee(m_id, value); });
    }

    void showValues(const MeetEvent& event) override { showNumber(m_field, event.fee); }

private:
    SelectAllDoubleField* m_field;
};

// The division menu stores the raw division as item data and shows a label made from it. The
// handler writes the data back, so the label's wording can change without affecting what is
// stored.
class DivisionCell : public EventCell {
public:
    DivisionCell(EventsTableModel& model, const QUuid& id, double zoom, QWidget* parent)
        : EventCell(model, id, zoom, parent)
    {
        auto* layout = rowLayout(this, 2, zoom);
        m_menu = track(new QComboBox(this));
        m_menu->setObjectName(QStringLiteral("eventDivision"));
        layout->addWidget(m_menu, 1);
        connect(m_menu, &QComboBox::activated, this,
                [this](int index) { m_model.setDivision(m_id, m_menu->itemData(index).toString()); });
    }

    void showValues(const MeetEvent& event) override
    {
        const std::vector<QString> choices = m_model.divisionChoices();
        QStringList labels;
        QVariantList data;
        // Stays empty when the event's division is not among the choices, which leaves the menu
        // without a selection instead of showing a wrong one.
        std::optional<int> current;
        for (const QString& choice : choices) {
            // The label is not yet appended, so the size of the list is the index this choice is
            // about to get.
            if (choice == event.division)
                current = int(labels.size());
            labels.append(EventsTableModel::divisionLabel(choice));
            data.append(choice);
        }
        showMenu(m_menu, labels, data, current);
    }

private:
    QComboBox* m_menu;
};

} // namespace
} // namespace event_cells

// ----- shared helpers --------------------------------------------------------------------------

EventCell::EventCell(EventsTableModel& model, const QUuid& eventID, double zoom, QWidget* parent)
    : QWidget(parent), m_model(model), m_id(eventID), m_zoom(zoom)
{
    // Child widgets inherit this font unless they set their own, as the age label does, so the
    // controls need no font call each.
    setFont(kit::font(kit::smallControlSize, zoom));
}

// Only observes: the press is reported with its modifiers, so the row selection can tell a plain
// click from one with Shift or Ctrl, and the base class then returns false so that the control
// still receives it. Controls that were not passed to track() do not come through here.
bool EventCell::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonPress)
        Q_EMIT pressed(static_cast<QMouseEvent*>(event)->modifiers());
    return QWidget::eventFilter(watched, event);
}

int EventCell::px(double points) const
{
    return kit::zoomedPixels(points, m_zoom);
}

void showInteger(SelectAllIntField* field, qint64 value)
{
    // A focused field is skipped even when the stored value has changed, because replacing the
    // text would destroy what is being typed. The equality test spares an untouched field a
    // needless reset.
    if (field->hasFocus() || field->value() == value)
        return;
    const QSignalBlocker block(field);
    field->setValue(value);
}

// Expects `data` to be either empty or as long as `labels`, since it is read at the same
// positions. Item data is compared only when it was given.
void showMenu(QComboBox* menu, const QStringList& labels, const QVariantList& data, std::optional<int> index)
{
    const QSignalBlocker block(menu);
    // Comparing first means the usual refresh, where the list is unchanged, does not tear the menu
    // down and build it up again.
    bool same = menu->count() == labels.size();
    for (int i = 0; same && i < labels.size(); ++i)
        same = menu->itemText(i) == labels.at(i) && (data.isEmpty() || menu->itemData(i) == data.at(i));
    if (!same) {
        menu->clear();
        for (int i = 0; i < labels.size(); ++i)
            menu->addItem(labels.at(i), data.isEmpty() ? QVariant() : data.at(i));
    }
    // A stored value the menu lacks shows no choice and is never written.
    const int wanted = index && *index >= 0 && *index < labels.size() ? *index : -1;
    // Has to come after the refill: QComboBox selects its first entry by itself when items are
    // added to an empty menu, so "no choice" must be set explicitly. With three labels, an index
    // of 3 or an absent one both end as -1.
    if (menu->currentIndex() != wanted)
        menu->setCurrentIndex(wanted);
}

// ----- the delegate -------------------------------------------------------------------------------

EventsCellDelegate::EventsCellDelegate(EventsTableModel& model, double zoom, QObject* parent)
    : QStyledItemDelegate(parent), m_model(model), m_zoom(zoom)
{
}

// createEditor and paint both ask this, so a column is either given controls or drawn as text, not
// both. On the events face all columns count as having controls; on the other face the number and
// the title are read-only text.
bool EventsCellDelegate::hasControls(int column) const
{
    if (m_model.face() == event_cells::Face::events)
        return true;
    return column != EventsTableModel::feeNumberColumn && column != EventsTableModel::titleColumn;
}

// StrokeCell chooses its two-line arrangement by the same isDiving test, so the two must change
// together or the stroke menu is cut off. The other face has no stroke cell, and a diving event
// takes one line there.
int EventsCellDelegate::rowHeight(const MeetEvent& event) const
{
    const bool twoLines = m_model.face() == event_cells::Face::events && event.isDiving();
    return twoLines ? kit::zoomedPixels(56, m_zoom) : oneLineRowHeight();
}

int EventsCellDelegate::oneLineRowHeight() const
{
    return kit::zoomedPixels(30, m_zoom);
}

// The face is read once, at creation. A cell made for one face does not turn into the other's, so
// a change of face needs new editors. Returning null tells the view that there is no editor for
// this index.
QWidget* EventsCellDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&,
                                          const QModelIndex& index) const
{
    if (!hasControls(index.column()))
        return nullptr;
    // The row is turned into an event ID here, and the cell and the press handler keep only the
    // ID. They go on meaning the same event when sorting or inserting moves its row.
    const QUuid id = m_model.rowID(index.row());
    const double zoom = m_zoom;
    EventsTableModel& model = m_model;
    EventCell* cell = nullptr;
    if (model.face() == event_cells::Face::events) {
        switch (index.column()) {
        case EventsTableModel::numberColumn: cell = new event_cells::NumberCell(model, id, zoom, parent); break;
        case EventsTableModel::genderColumn: cell = new event_cells::GenderCell(model, id, zoom, parent); break;
        case EventsTableModel::agesColumn: cell = new event_cells::AgesCell(model, id, zoom, parent); break;
        case EventsTableModel::eventColumn: cell = new event_cells::StrokeCell(model, id, zoom, parent); break;
        case EventsTableModel::roundsColumn: cell = new event_cells::RoundsCell(model, id, zoom, parent); break;
        case EventsTableModel::sessionColumn:
            cell = new event_cells::IntegerCell(model, id, event_cells::IntField::session, 40,
                                                QStringLiteral("eventSession"), zoom, parent);
            break;
        default: return nullptr;
        }
    } else {
        using Cut = EventsTableModel::Cut;
        switch (index.column()) {
        case EventsTableModel::cutYColumn:
            cell = new event_cells::CutCell(model, id, Cut::fasterY, zoom, parent);
            break;
        case EventsTableModel::cutSColumn:
            cell = new event_cells::CutCell(model, id, Cut::fasterS, zoom, parent);
            break;
        case EventsTableModel::cutLColumn:
            cell = new event_cells::CutCell(model, id, Cut::fasterL, zoom, parent);
            break;
        case EventsTableModel::slowerYColumn:
            cell = new event_cells::CutCell(model, id, Cut::slowerY, zoom, parent);
            break;
        case EventsTableModel::feeColumn:
            cell = new event_cells::FeeCell(model, id, zoom, parent);
            break;
        case EventsTableModel::divisionColumn:
            cell = new event_cells::DivisionCell(model, id, zoom, parent);
            break;
        default: return nullptr;
        }
    }
    cell->setObjectName(QStringLiteral("eventCell"));
    // Making an editor is const in the view's eyes; telling of a press is not.
    auto* self = const_cast<EventsCellDelegate*>(this);
    // The ID is captured by value because the model index is valid only during this call. The
    // delegate is the context object, so the connection ends when either it or the cell is
    // destroyed.
    connect(cell, &EventCell::pressed, self,
            [self, id](Qt::KeyboardModifiers modifiers) { Q_EMIT self->cellPressed(id, modifiers); });
    return cell;
}

void EventsCellDelegate::setEditorData(QWidget* editor, const QModelIndex&) const
{
    // Looks the event up by the cell's own ID and ignores the index, so the values shown belong to
    // the event that the cell's edits are written to.
    if (auto* cell = qobject_cast<EventCell*>(editor))
        cell->showValues(m_model.currentEvent(cell->eventID()));
}

void EventsCellDelegate::updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                                              const QModelIndex&) const
{
    // Gives the cell the whole item rectangle; the base class would place an editor in the area
    // the style reserves for the item's text.
    editor->setGeometry(option.rect);
}

void EventsCellDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QStyleOptionViewItem opt = option;
    // Fills in the text and the other display data from the model, so it has to come before the
    // text is cleared or elided; called later, it would put the text back.
    initStyleOption(&opt, index);
    if (hasControls(index.column()))
        opt.text.clear(); // the controls show the value
    else
        opt.textElideMode = Qt::ElideRight;
    const QWidget* widget = option.widget;
    QStyle* style = widget ? widget->style() : QApplication::style();
    // Drawn even for cells with controls, because the style also paints the item's background and
    // selection, which show around and between the controls.
    style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);
}

} // namespace qvl
