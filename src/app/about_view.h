#pragma once

#include "app/sidebar_customize_sheet.h"
#include "app/sidebar_sections.h"

#include <QDialog>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <optional>

class QLabel;
class QPushButton;

namespace qvl {

class PageScrollArea;
class SoftwareUpdateBox;
class StoreFace;
class FormCard;
class LinkButton;
class PageNavigation;
class UIScale;

// The version line's text: the short version, a space and the build number
// in round brackets ("2.4 (118)"); "0.0" stands for a missing short version
// and "1" for a missing build number.
QString appVersionText(const std::optional<QString>& shortVersion, const std::optional<QString>& buildNumber);
// The same for this program: the application's version (none when empty)
// and the build number it was built with (`applicationBuildNumber`).
QString appVersionText();

// The Settings & About page: one scrolling column of the header (mark,
// name, version) and the cards "Settings", "Software Update", "Working with Harnel (iPhone /
// iPad)", "Help", "Privacy" and "Acknowledgements". It edits nothing: its
// rows select another page, open the sidebar customizing sheet over the
// page, open the installed user guide, or open one of the maker's legal web
// pages. The store, navigation state and scale outlive the page. Main
// thread only.
class AboutView : public QWidget {
    Q_OBJECT
public:
    AboutView(StoreFace& store, PageNavigation& navigation, UIScale& scale, QWidget* parent = nullptr);
    ~AboutView() override;

    // True presents the customizing sheet (window-modal over the page);
    // false closes it. Closing the sheet sets it back to false.
    bool showCustomize() const { return m_showCustomize; }
    void setShowCustomize(bool show);
    QDialog* customizeDialog() const { return m_customizeDialog; }
    SidebarCustomizeSheet* customizeSheet() const { return m_customizeSheet; }

    // ----- parts, for tests -----
    PageScrollArea* scrollArea() const { return m_scroll; }
    QWidget* column() const { return m_column; }
    QLabel* titleLabel() const { return m_title; }
    QLabel* versionLabel() const { return m_version; }
    // The link with this text; null when there is none.
    LinkButton* link(const QString& text) const;
    QPushButton* userGuideButton() const { return m_userGuide; }
    SoftwareUpdateBox* softwareUpdateBox() const { return m_softwareUpdate; }
    // The paragraph that starts with `start`; null when there is none.
    QLabel* paragraph(const QString& start) const;

protected:
    bool event(QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    QWidget* buildHeader(QWidget* parent);
    QWidget* buildSettingsCard(QWidget* parent);
    QWidget* buildHarnelCard(QWidget* parent);
    QWidget* buildHelpCard(QWidget* parent);
    QWidget* buildPrivacyCard(QWidget* parent);
    QWidget* buildAcknowledgementsCard(QWidget* parent);
    FormCard* addCard(const QString& title, QWidget* parent);
    LinkButton* addLink(LinkButton* link);
    QLabel* addParagraph(QLabel* label, bool secondary);
    void updateColors();
    // The words that name the sync follow the service chosen and whether it
    // is on, each time the page is shown.
    void updateSyncTexts();

    StoreFace& m_store;
    PageNavigation& m_navigation;
    UIScale& m_scale;
    bool m_showCustomize = false;
    QPointer<QDialog> m_customizeDialog;
    QPointer<SidebarCustomizeSheet> m_customizeSheet;

    PageScrollArea* m_scroll = nullptr;
    QWidget* m_column = nullptr;
    QLabel* m_title = nullptr;
    QLabel* m_version = nullptr;
    QPushButton* m_userGuide = nullptr;
    SoftwareUpdateBox* m_softwareUpdate = nullptr;
    QList<FormCard*> m_cards;
    QList<LinkButton*> m_links;
    QList<QLabel*> m_paragraphs;
    QList<QLabel*> m_secondary;
    LinkButton* m_syncLink = nullptr;
    QLabel* m_harnelText = nullptr;
    QLabel* m_privacyText = nullptr;
};

} // namespace qvl
