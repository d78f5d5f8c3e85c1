#pragma once

// The Facilities page: the facilities found by the search, by name, with a
// bar to add, duplicate and delete, beside the editor of the one selected
// facility (its fields, what uses it, unlink, apply to a meet, make it the
// practice pool) or a placeholder; and the sheet that applies a facility to
// a meet. Everything shown comes from facilities_models.h; the widgets lay
// it out and bind it. Main thread only.

#include "ui/list_page_frame.h"
#include "views/training/facilities/facilities_models.h"

#include <QDialog>
#include <QPointer>

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QVBoxLayout;

namespace qvl {

class StoreFace;
class FormCard;

class FacilityEditor : public ListPageEditor {
    Q_OBJECT
public:
    // `requestApply` opens the page's apply sheet for this facility.
    FacilityEditor(StoreFace& store, const QUuid& facilityID, std::function<void()> requestApply, double zoom,
                   QWidget* parent = nullptr);
    void refresh() override;

    FacilityEditorModel& model() { return m_model; }
    QLineEdit* nameField() const { return m_name; }
    QLineEdit* addressField() const { return m_address; }
    QLineEdit* lanesField() const { return m_lanes; }
    QLineEdit* altitudeField() const { return m_altitude; }
    QComboBox* coursePicker() const { return m_course; }
    QPushButton* applyButton() const { return m_apply; }
    QPushButton* practicePoolButton() const { return m_usePool; }
    QWidget* usedByCard() const;

private:
    void refreshUsedBy();
    void showNumber(QLineEdit* field, const std::optional<qint64>& value);

    FacilityEditorModel m_model;
    std::function<void()> m_requestApply;
    double m_zoom;
    QLineEdit* m_name;
    QLineEdit* m_location;
    QLineEdit* m_address;
    QLineEdit* m_city;
    QLineEdit* m_state;
    QLineEdit* m_zip;
    QLineEdit* m_lanes;
    QComboBox* m_course;
    QLineEdit* m_altitude;
    QPlainTextEdit* m_notes;
    QVBoxLayout* m_usedByHolder;
    QPointer<FormCard> m_usedBy;
    QString m_usedByKey;
    QPushButton* m_apply;
    QPushButton* m_usePool;
};

class FacilityApplyToMeetSheet : public QDialog {
    Q_OBJECT
public:
    FacilityApplyToMeetSheet(StoreFace& store, const QUuid& facilityID, double zoom, QWidget* parent = nullptr);

    ApplyFacilityModel& model() { return m_model; }
    QComboBox* meetPicker() const { return m_meet; }
    QLabel* nowLabel() const { return m_now; }
    QPushButton* applyButton() const { return m_apply; }
    void refresh();

private:
    ApplyFacilityModel m_model;
    QLabel* m_title;
    QComboBox* m_meet;
    QLabel* m_now;
    QPushButton* m_apply;
    QList<QUuid> m_meetIDs;
};

class FacilitiesView : public ListPageFrame {
    Q_OBJECT
public:
    explicit FacilitiesView(StoreFace& store, QWidget* parent = nullptr);

    FacilitiesPageModel& model() { return m_model; }
    FacilityEditor* editor() const { return static_cast<FacilityEditor*>(shownEditor()); }
    FacilityApplyToMeetSheet* applySheet() const { return m_sheet; }

protected:
    void fillMoreMenu(QMenu& menu, const QSet<QUuid>& ids) override;
    void refreshMore() override;

private:
    void showApplySheet(bool show);

    FacilitiesPageModel m_model;
    QPointer<FacilityApplyToMeetSheet> m_sheet;
};

} // namespace qvl
