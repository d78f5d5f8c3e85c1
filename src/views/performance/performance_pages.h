#pragma once

// The "Time Standards" and "Records" pages: each a set-list frame over its
// page model, with the set editor of the one selected set; the records page
// also presents the record match sheet.

#include "views/performance/records_page_model.h"
#include "views/performance/standards_page_model.h"

#include <QPointer>
#include <QWidget>

namespace qvl {

class StoreFace;
class RecordMatchSheet;
class SetListFrame;

class StandardsView : public QWidget {
    Q_OBJECT
public:
    explicit StandardsView(StoreFace& store, QWidget* parent = nullptr);

    StandardsPageModel& model() { return m_model; }
    SetListFrame* frame() const { return m_frame; }

private:
    StandardsPageModel m_model;
    SetListFrame* m_frame;
};

class RecordsView : public QWidget {
    Q_OBJECT
public:
    explicit RecordsView(StoreFace& store, QWidget* parent = nullptr);

    RecordsPageModel& model() { return m_model; }
    SetListFrame* frame() const { return m_frame; }
    // The match sheet while it is shown.
    RecordMatchSheet* matchSheet() const;

private:
    void showMatchSheet(bool show);

    RecordsPageModel m_model;
    SetListFrame* m_frame;
    QPointer<RecordMatchSheet> m_sheet;
};

} // namespace qvl
