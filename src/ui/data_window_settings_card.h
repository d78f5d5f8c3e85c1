#pragma once

// The full data window setting, as one card of the Preferences page: the
// kind, the custom dates (while the kind is custom), the month and day on
// which a season begins with what "This season" means for the open
// database, and how many of its meets the window shows. It writes only the
// shared DataWindowStore (a setting of this computer, not of the database).

#include "ui/data_window.h"
#include "ui/form_card.h"

#include <functional>

class QComboBox;
class QDateEdit;
class QLabel;

namespace qvl {

class DataWindowStore;
class StoreFace;

class DataWindowSettingsCard : public FormCard {
    Q_OBJECT
public:
    DataWindowSettingsCard(DataWindowStore* windowStore, StoreFace* store, QWidget* parent = nullptr);

    void setZoom(double zoom);

    QComboBox* kindPicker() const { return m_kind; }
    QWidget* customRow() const { return m_customRow; }
    QDateEdit* fromPicker() const { return m_from; }
    QDateEdit* toPicker() const { return m_to; }
    QComboBox* monthPicker() const { return m_month; }
    QComboBox* dayPicker() const { return m_day; }
    QLabel* seasonExplanation() const { return m_seasonNote; }
    QLabel* summary() const { return m_summary; }

private:
    void refresh();
    void change(const std::function<void(DataWindow&)>& edit);

    DataWindowStore* m_windowStore;
    StoreFace* m_store;
    QComboBox* m_kind;
    QWidget* m_customRow;
    QDateEdit* m_from;
    QDateEdit* m_to;
    QComboBox* m_month;
    QComboBox* m_day;
    QLabel* m_seasonLabel;
    QLabel* m_seasonNote;
    QLabel* m_summary;
    QLabel* m_explanation;
    QList<QLabel*> m_rowLabels;
};

} // namespace qvl
