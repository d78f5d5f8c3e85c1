#pragma once

// What the practice manager page hands each of its sheets, and the makers
// that present them. The sheets live in libraries of their own: each
// registers its maker at start-up, and until it has, the page offers no
// command that would open it. A sheet closes itself and then calls `closed`
// once, saved or not; the page runs nothing else when a sheet closes.

#include "model/practice_calendar.h"

#include <QDateTime>
#include <QUuid>

#include <functional>
#include <optional>
#include <variant>

class QWidget;

namespace qvl {

class StoreFace;

enum class PracticeSheet { editor, generate, photoImport, multiDay, clearRange, setTemplates };

// The entry editor, on a copy of the entry (a new draft or a stored one).
struct PracticeEditorRequest {
    PracticeCalendarEntry draft;
    bool isNew = false;
};

// The practice generator, for a day and the team of the page's scope.
struct PracticeGenerateRequest {
    QDateTime day;
    std::optional<QUuid> teamID;
};

// The photo import; `useText` receives the text the coach accepted.
struct PracticePhotoImportRequest {
    std::function<void(const QString& text)> useText;
};

// Copying one practice onto several days.
struct PracticeMultiDayRequest {
    QDateTime day;
    std::optional<QUuid> teamID;
    std::optional<PracticeCalendarEntry> templatePractice;
};

// Clearing a range, starting from the shown month.
struct PracticeClearRangeRequest {
    QDateTime month;
    PracticeTeamScope scope;
};

// The coach's set templates; the sheet starts with nothing selected.
struct PracticeSetTemplatesRequest {};

using PracticeSheetRequest = std::variant<PracticeEditorRequest, PracticeGenerateRequest, PracticePhotoImportRequest,
                                          PracticeMultiDayRequest, PracticeClearRangeRequest,
                                          PracticeSetTemplatesRequest>;

PracticeSheet practiceSheetKind(const PracticeSheetRequest& request);

// Presents one sheet over `parent`.
using PracticeSheetMaker = std::function<void(QWidget* parent, StoreFace& store,
                                              const PracticeSheetRequest& request, std::function<void()> closed)>;

// Registers (or, with an empty maker, removes) the maker of a sheet. Main
// thread only, before the page is shown.
void setPracticeSheetMaker(PracticeSheet sheet, PracticeSheetMaker maker);
// The registered maker; empty when there is none.
PracticeSheetMaker practiceSheetMaker(PracticeSheet sheet);

} // namespace qvl
