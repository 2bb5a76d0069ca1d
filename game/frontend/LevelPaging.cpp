/*
 * Pure functions that turn the stored unlock count, the selection and the page number into values
 * within range. The inner std::max calls keep the upper bound from falling below the lower one,
 * which std::clamp requires, so zero buttons, pages or entries yield 0.
 */
#include "game/frontend/LevelPaging.h"

#include <algorithm>

namespace paging {

int OpenButtons(int unlocked, int buttons) {
    return std::clamp(unlocked, 0, std::max(buttons, 0));
}

bool IsOpen(int i, int unlocked, int buttons) {
    return i >= 0 && i < OpenButtons(unlocked, buttons);
}

int PageOf(int level, int levelsPerPage, int pages) {
    if (pages <= 0 || levelsPerPage <= 0 || level < 0) return 0;
    // With 5 levels a page and 3 pages, level 12 gives page 2, and level 15 gives 3, cut to 2.
    return std::min(level / levelsPerPage, pages - 1);
}

int NextPage(int page, int pages) {
    return std::clamp(page + 1, 0, std::max(pages - 1, 0));
}

int PreviousPage(int page) {
    return std::max(page - 1, 0);
}

bool PlayVisible(int selectionBefore, int buttons) {
    return selectionBefore <= buttons;
}

int PlayableLevel(int selection, int unlocked, int buttons) {
    int open = std::max(OpenButtons(unlocked, buttons), 1);
    return std::clamp(selection, 0, open - 1);
}

int ObjectiveLevel(int selection, int entries) {
    return std::clamp(selection, 0, std::max(entries - 1, 0));
}

std::string PercentText(float progress) {
    return std::to_string(static_cast<int>(progress * 100.0f)) + "%";
}

bool ReadyToActivate(float progress) {
    return progress == 0.9f;
}

}  // namespace paging
