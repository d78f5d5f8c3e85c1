#pragma once

// The athlete editor of the Athletes page's inspector: the athlete's name
// and caption, four tabs ("Info", "Contacts", "Medical", "Registration") and
// the chosen tab's cards in a scrolling column. There is no Save button:
// every change of a control is written at once through AthleteEditorModel,
// and after every change of the database the controls are shown again with
// their signals blocked, never touching the field being typed in, so showing
// never writes. Main thread only.

#include "views/roster/athlete_editor_model.h"

#include <QWidget>

#include <functional>
#include <vector>

class QAbstractButton;
class QButtonGroup;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QVBoxLayout;

namespace qvl {

class AthleteBestTimesView;
class AthleteGoalsSection;
class AthleteResultsView;
class DataWindowStore;
class FormCard;
class OptionalDatePicker;
class StepperControl;
struct PageEnvironment;

class AthleteEditor : public QWidget {
    Q_OBJECT
public:
    enum Tab { info = 0, contacts = 1, medical = 2, registration = 3 };

    AthleteEditor(StoreFace& store, DataWindowStore& dataWindow, const QUuid& athleteID, double zoom,
                  QWidget* parent = nullptr);

    AthleteEditorModel& model() { return m_model; }
    void refresh();

    int tab() const { return m_tab; }
    void setTab(int tab);

    // ----- parts, for tests -----
    QLabel* nameLabel() const { return m_name; }
    QLabel* captionLabel() const { return m_caption; }
    QAbstractButton* tabButton(int tab) const;
    // The text field or editor titled `title` on any tab ("Last", "Notes",
    // "Allergies", "Custom 4"); for the two contact blocks the title is
    // prefixed "Primary " or "Secondary ".
    QLineEdit* lineEdit(const QString& title) const;
    QPlainTextEdit* textEditor(const QString& title) const;
    QComboBox* picker(const QString& title) const;
    QAbstractButton* checkBox(const QString& title) const;
    OptionalDatePicker* datePicker(const QString& title) const;
    StepperControl* ageStepper() const { return m_age; }
    StepperControl* gradYearStepper() const { return m_gradYear; }
    StepperControl* registrationYearStepper() const { return m_registrationYear; }
    QPushButton* deriveButton() const { return m_derive; }
    AthleteGoalsSection* goals() const { return m_goals; }
    AthleteBestTimesView* bestTimes() const { return m_bestTimes; }
    AthleteResultsView* results() const { return m_results; }
    QWidget* tabPage(int tab) const { return m_pages[size_t(tab)]; }

    // Makes the editor for the Athletes page's inspector; the chosen tab is
    // kept by the inspector, so another athlete opens on the same tab.
    static QWidget* makeForInspector(const PageEnvironment& environment, const QUuid& athleteID, QWidget* parent);

private:
    using TextGetter = std::function<QString(const Athlete&)>;
    using TextSetter = std::function<void(const QString&)>;
    using FlagGetter = std::function<bool(const Athlete&)>;
    using DateGetter = std::function<std::optional<QDateTime>(const Athlete&)>;
    using ChoicesGetter = std::function<std::vector<AthleteChoice>(const Athlete&)>;

    QLineEdit* addLine(QWidget* parent, const QString& title, TextGetter get, TextSetter set);
    // The last or first name: never stored blank.
    QLineEdit* addNameLine(QWidget* parent, const QString& title, QString Athlete::*field);
    QPlainTextEdit* addEditor(QWidget* parent, const QString& title, double height, TextGetter get, TextSetter set);
    QAbstractButton* addCheck(QWidget* parent, const QString& title, FlagGetter get, std::function<void(bool)> set);
    OptionalDatePicker* addDate(QWidget* parent, const QString& title, DateGetter get,
                                std::function<void(const std::optional<QDateTime>&)> set);
    QComboBox* addPicker(QWidget* parent, const QString& title, ChoicesGetter choices, TextGetter value,
                         TextSetter set);
    FormCard* addCard(QVBoxLayout* column, QWidget* page, const QString& title, const QString& subtitle = {});

    QWidget* buildInfo();
    QWidget* buildContacts();
    QWidget* buildMedical();
    QWidget* buildRegistration();
    void contactBlock(FormCard* card, AthleteContact block, const QString& prefix);

    struct TextBinding {
        QString title;
        QLineEdit* edit;
        TextGetter get;
    };
    struct EditorBinding {
        QString title;
        QPlainTextEdit* editor;
        TextGetter get;
    };
    struct CheckBinding {
        QString title;
        QAbstractButton* button;
        FlagGetter get;
    };
    struct DateBinding {
        QString title;
        OptionalDatePicker* picker;
        DateGetter get;
    };
    struct PickerBinding {
        QString title;
        QComboBox* box;
        ChoicesGetter choices;
        TextGetter value;
        std::vector<AthleteChoice> shown;
    };

    AthleteEditorModel m_model;
    DataWindowStore& m_dataWindow;
    double m_zoom;
    int m_tab = info;
    std::vector<TextBinding> m_texts;
    std::vector<EditorBinding> m_editors;
    std::vector<CheckBinding> m_checks;
    std::vector<DateBinding> m_dates;
    std::vector<PickerBinding> m_pickers;
    std::vector<QLineEdit*> m_stateFields;
    QLabel* m_name = nullptr;
    QLabel* m_caption = nullptr;
    QButtonGroup* m_tabs = nullptr;
    std::vector<QWidget*> m_pages;
    StepperControl* m_age = nullptr;
    StepperControl* m_gradYear = nullptr;
    StepperControl* m_registrationYear = nullptr;
    QPushButton* m_derive = nullptr;
    AthleteGoalsSection* m_goals = nullptr;
    AthleteBestTimesView* m_bestTimes = nullptr;
    AthleteResultsView* m_results = nullptr;
};

} // namespace qvl
