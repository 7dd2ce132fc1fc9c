#pragma once
// The content panel and the frame's status elements as the display threads
// see them (record list and paging, definition and key display). The desktop
// application implements it over its content panel; each call runs on the
// user-interface thread while the calling thread waits, so a display makes
// few calls: a display page of the record list goes over in one piece.
// Texts are UTF-8.

#include <memory>
#include <string>
#include <vector>

#include "presentation/RecordPage.h"

namespace pw {

class ContentSink {
public:
    virtual ~ContentSink() = default;

    // Record list: shows `page` in place of whatever the list showed (its
    // columns and rows; columns of an earlier table never stay).
    virtual void showRecordPage(std::shared_ptr<const RecordPage> page) = 0;
    // Empties the record list (no columns, no rows).
    virtual void clearRecordList() = 0;

    // true: the record list, the page label and both paging buttons are
    // shown and the definition window hidden; false: the opposite.
    virtual void showRecordList(bool show) = 0;
    virtual void setDefinitionText(const std::string& text) = 0;
    virtual void setPageLabel(const std::string& text) = 0;
    virtual void setPreviousEnabled(bool enabled) = 0;
    virtual void setNextEnabled(bool enabled) = 0;

    // The line of status text under the toolbar.
    virtual void setCaptionText(const std::string& text) = 0;
    // Log: a full line (pane and file), the pane's last line replaced, or
    // lines for the file only (the per-row reports of the record list,
    // written in one batch per display page).
    virtual void appendLogLine(const std::string& text) = 0;
    virtual void replaceLastLogLine(const std::string& text) = 0;
    virtual void writeLogFileLines(const std::vector<std::string>& lines) = 0;

    // The progress bar in the status bar (range and position go through
    // the MessageSink).
    virtual void showProgress(bool show) = 0;

    // Called by long work between two units of work (a data page, an
    // object of the tree): returns at once, or when the user has answered
    // a question that holds the work (the Stop confirmation).
    virtual void pausePoint() {}
};

}  // namespace pw
