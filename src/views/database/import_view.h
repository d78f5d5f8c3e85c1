#pragma once

// The Import page: the title and description, the options card, the import
// cards in three columns, the "Importing…" progress row (with Cancel while a
// file is read) and the last import's card.
// It binds an `ImportPageModel`: the cards open their panels through it, a
// file handed to the program is taken when the page shows and whenever the
// store's pending import changes, and a meet-events request shows the meet
// events sheet.

#include "views/database/import_page_model.h"

#include <QAbstractButton>
#include <QWidget>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QScrollArea;
class QVBoxLayout;

namespace qvl {

struct PageEnvironment;
class DataWindowStore;
class PageNavigation;

// One import card: a flat button drawing its symbol, title and description
// on a rounded card face.
class ImportCardButton : public QAbstractButton {
    Q_OBJECT
public:
    ImportCardButton(const ImportCard& card, QWidget* parent = nullptr);

    const ImportCard& card() const { return m_card; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    ImportCard m_card;
    QLabel* m_icon;
    QLabel* m_title;
    QLabel* m_detail;
};

class ImportView : public QWidget {
    Q_OBJECT
public:
    explicit ImportView(const PageEnvironment& environment, QWidget* parent = nullptr);
    ImportView(StoreFace& store, PageNavigation& navigation, DataWindowStore& dataWindow,
               QWidget* parent = nullptr);

    ImportPageModel& model() { return m_model; }
    const QList<ImportCardButton*>& cardButtons() const { return m_cards; }
    QComboBox* targetMeetPicker() const { return m_target; }
    QLineEdit* teamCodeField() const { return m_teamCode; }
    QWidget* lastImportCard() const { return m_lastImport; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    QWidget* buildOptions();
    QWidget* buildCards();
    QWidget* buildBusyRow(QWidget* parent);
    void refreshTargetMeets();
    void refreshState();
    void showEventsSheet();

    StoreFace& m_store;
    PageNavigation& m_navigation;
    DataWindowStore& m_dataWindow;
    ImportPageModel m_model;
    QVBoxLayout* m_content = nullptr;
    QList<ImportCardButton*> m_cards;
    QComboBox* m_target = nullptr;
    QLineEdit* m_teamCode = nullptr;
    QScrollArea* m_scroll = nullptr;
    QWidget* m_busy = nullptr; // the progress row
    QLabel* m_busyLine = nullptr;
    QWidget* m_lastImport = nullptr;
    bool m_sheetShown = false;
};

} // namespace qvl
