/*
 * Builds the controls and rows of preference fields and keeps each joined to the value it shows. A
 * control gets two links: a signal that hands the user's input to the field's store function, and
 * a refresher in m_refreshers that reads the stored value and shows it. A new control does not
 * show the stored value until refresh() runs, so that call has to follow the building. The lambdas
 * hold this and raw widget pointers, so the binder must stay at its address while they are in use,
 * and refresh() must not run once the controls are deleted.
 */
#include "views/setup/preferences/preference_field_binder.h"

#include "model/localization.h"
#include "ui/kit_style.h"
#include "ui/select_all_fields.h"
#include "views/setup/preferences/preference_field.h"
#include "views/setup/preferences/preferences_page_model.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QToolButton>

namespace qvl {

namespace preference_field_binder {
namespace {

// Shows `value` in a line edit unless the user is typing in it.
void showText(QLineEdit* field, const QString& value)
{
    if (field->hasFocus() || field->text() == value)
        return;
    const QSignalBlocker block(field);
    field->setText(value);
}

} // namespace
} // namespace preference_field_binder

QLabel* preferenceBodyLabel(const QString& words, double zoom, QWidget* parent)
{
    auto* label = new QLabel(localized(words), parent);
    // Keeps a translation that looks like markup from being read as rich text.
    label->setTextFormat(Qt::PlainText);
    label->setFont(kit::font(kit::bodySize, zoom));
    return label;
}

void PreferenceFieldBinder::refresh() const
{
    // They run in the order the controls were built. The method is const, yet a refresher can
    // change the binder through the pointer it captured: the long text one sets m_refreshing.
    for (const std::function<void()>& show : m_refreshers)
        show();
}

// Gives null for a stepper. labelledRow and folderRow use the result without a check, so a stepper
// belongs in stepperRow. Any other kind must set made, which is used after the switch. The lambdas
// copy the functions out of field, so field need not outlive this call.
QWidget* PreferenceFieldBinder::control(const PreferenceField& field, QWidget* parent)
{
    const QFont body = kit::font(kit::bodySize, m_zoom);
    QWidget* made = nullptr;
    switch (field.kind) {
    case PreferenceField::Kind::text: {
        auto* edit = new QLineEdit(parent);
        if (field.placeholder)
            edit->setPlaceholderText(localized(field.label));
        // textEdited reports typing but not setText, so a refresh does not come back through here.
        QObject::connect(edit, &QLineEdit::textEdited, m_context, [this, store = field.store](const QString& typed) {
            m_model.whileTyping([&] { store(m_model, typed); });
        });
        m_refreshers.append([this, edit, stored = field.stored] {
            preference_field_binder::showText(edit, stored(m_model).toString());
        });
        made = edit;
        break;
    }
    case PreferenceField::Kind::longText: {
        auto* edit = new QPlainTextEdit(parent);
        edit->setMinimumHeight(kit::zoomedPixels(70, m_zoom));
        // textChanged fires for setPlainText as well as for typing. The refresher below therefore
        // sets m_refreshing before that call and clears it after, because the signal arrives
        // during the call and the shown value would otherwise be stored again.
        QObject::connect(edit, &QPlainTextEdit::textChanged, m_context, [this, edit, store = field.store] {
            if (!m_refreshing)
                m_model.whileTyping([&] { store(m_model, edit->toPlainText()); });
        });
        m_refreshers.append([this, edit, stored = field.stored] {
            const QString value = stored(m_model).toString();
            if (!edit->hasFocus() && edit->toPlainText() != value) {
                m_refreshing = true;
                edit->setPlainText(value);
                m_refreshing = false;
            }
        });
        made = edit;
        break;
    }
    case PreferenceField::Kind::picker: {
        // The options' texts are shown as given, not passed through localized() as labels are, so
        // choices must already hold the words to show.
        auto* box = new QComboBox(parent);
        for (const auto& [text, data] : field.choices)
            box->addItem(text, data);
        QObject::connect(box, &QComboBox::activated, m_context,
                [this, box, store = field.store] { store(m_model, box->currentData()); });
        m_refreshers.append([this, box, stored = field.stored] {
            const QSignalBlocker block(box);
            // A stored value none of the options holds leaves no option
            // chosen and stays stored.
            box->setCurrentIndex(box->findData(stored(m_model)));
        });
        made = box;
        break;
    }
    case PreferenceField::Kind::toggle: {
        auto* box = new QCheckBox(localized(field.label), parent);
        QObject::connect(box, &QCheckBox::toggled, m_context, [this, store = field.store](bool on) { store(m_model, on); });
        m_refreshers.append([this, box, stored = field.stored] {
            // setChecked emits toggled when the state changes; without the blocker a refresh would
            // store the value it has just read.
            const QSignalBlocker block(box);
            box->setChecked(stored(m_model).toBool());
        });
        made = box;
        break;
    }
    case PreferenceField::Kind::decimal: {
        auto* edit = new SelectAllDoubleField(QString(), std::nullopt, parent);
        QObject::connect(edit, &QLineEdit::textEdited, m_context, [this, store = field.store](const QString& typed) {
            m_model.whileTyping([&] { store(m_model, typed); });
        });
        // storeNumber is optional, and calling an empty std::function throws, so the link is made
        // only when it is set.
        if (field.storeNumber)
            QObject::connect(edit, &SelectAllDoubleField::valueEdited, m_context,
                    [this, store = field.storeNumber](double value) { store(m_model, value); });
        m_refreshers.append([this, edit, stored = field.stored] {
            if (!edit->hasFocus())
                edit->setValue(stored(m_model).toDouble());
        });
        made = edit;
        break;
    }
    case PreferenceField::Kind::amount: {
        auto* edit = new QLineEdit(parent);
        QObject::connect(edit, &QLineEdit::textEdited, m_context, [this, store = field.store](const QString& typed) {
            m_model.whileTyping([&] { store(m_model, typed); });
        });
        // When editing ends the field shows the stored amount in its own
        // layout, so text that is no amount shows the stored one again.
        QObject::connect(edit, &QLineEdit::editingFinished, m_context,
                [this, edit, stored = field.stored] { edit->setText(stored(m_model).toString()); });
        m_refreshers.append([this, edit, stored = field.stored] {
            if (!edit->hasFocus())
                edit->setText(stored(m_model).toString());
        });
        made = edit;
        break;
    }
    case PreferenceField::Kind::stepper:
        return nullptr;
    }
    made->setObjectName(field.key);
    made->setFont(body);
    if (field.width > 0)
        made->setFixedWidth(kit::zoomedPixels(field.width, m_zoom));
    return made;
}

QHBoxLayout* PreferenceFieldBinder::stepperRow(const PreferenceField& field, QWidget* parent)
{
    auto* row = new QHBoxLayout();
    auto* label = new QLabel(parent);
    label->setObjectName(field.key + QStringLiteral("Label"));
    label->setTextFormat(Qt::PlainText);
    label->setFont(kit::font(kit::bodySize, m_zoom));
    auto* down = new QToolButton(parent);
    down->setObjectName(field.key + QStringLiteral("Down"));
    down->setArrowType(Qt::DownArrow);
    down->setAccessibleName(localized(field.less));
    auto* up = new QToolButton(parent);
    up->setObjectName(field.key + QStringLiteral("Up"));
    up->setArrowType(Qt::UpArrow);
    up->setAccessibleName(localized(field.more));
    row->addWidget(label);
    row->addWidget(down);
    row->addWidget(up);
    row->addStretch(1);
    // store receives the step, -1 or 1, and not the new value; low and high are not passed to it.
    QObject::connect(down, &QToolButton::clicked, m_context, [this, store = field.store] { store(m_model, -1); });
    QObject::connect(up, &QToolButton::clicked, m_context, [this, store = field.store] { store(m_model, 1); });
    // The whole field is copied because its caption, stored value and both limits are needed at
    // each refresh. caption is called unchecked, so a stepper must set it.
    m_refreshers.append([this, label, down, up, field] {
        label->setText(field.caption(m_model));
        const qint64 value = field.stored(m_model).toLongLong();
        // With low 1 and high 5, the value 1 leaves only the up arrow enabled, 5 only the down
        // arrow, and 3 both.
        down->setEnabled(value > field.low);
        up->setEnabled(value < field.high);
    });
    return row;
}

QHBoxLayout* PreferenceFieldBinder::labelledRow(const PreferenceField& field, QWidget* parent, int stretch)
{
    auto* row = new QHBoxLayout();
    QWidget* made = control(field, parent);
    QLabel* label = preferenceBodyLabel(field.label, m_zoom, parent);
    label->setBuddy(made);
    row->addWidget(label);
    row->addWidget(made, stretch);
    // Without a stretch for the control, this one takes the spare width and holds label and
    // control together at the start of the row.
    if (stretch == 0)
        row->addStretch(1);
    return row;
}

QHBoxLayout* PreferenceFieldBinder::folderRow(const PreferenceField& field, const std::function<void()>& choose,
                                        const QString& chooseKey, QWidget* parent)
{
    auto* row = new QHBoxLayout();
    QLabel* label = preferenceBodyLabel(field.label, m_zoom, parent);
    // The fixed width lines up the path fields of several folder rows, however long their labels
    // are.
    label->setFixedWidth(kit::zoomedPixels(110, m_zoom));
    QWidget* path = control(field, parent);
    // The cast is unchecked, so field must be of a kind whose control is a line edit, not longText
    // or picker. The text set here replaces a placeholder set by control().
    static_cast<QLineEdit*>(path)->setPlaceholderText(localized(QStringLiteral("Default")));
    label->setBuddy(path);
    auto* button = new QPushButton(localized(QStringLiteral("Choose…")), parent);
    if (!chooseKey.isEmpty())
        button->setObjectName(chooseKey);
    button->setFont(kit::font(kit::bodySize, m_zoom));
    // choose is only run; nothing here puts its result into the path field, which shows a new
    // folder once it is stored and refresh() runs.
    QObject::connect(button, &QPushButton::clicked, m_context, choose);
    row->addWidget(label);
    row->addWidget(path, 1);
    row->addWidget(button);
    return row;
}

} // namespace qvl
