#pragma once
#include <string>

// The level selection's rules about open levels and pages, apart from the screen so they can
// be read and checked on their own. Levels are 0-based; "unlocked" is the stored count of
// open levels of the story, which reaches buttons + 1 once the last level is completed.
namespace paging {

// How many level buttons are open: the unlocked count, at most the number of buttons.
int OpenButtons(int unlocked, int buttons);

// Whether button i (0-based) is open.
bool IsOpen(int i, int unlocked, int buttons);

// The page that shows a level: five levels make a page, a level below 0 is on the first page,
// and a level past the last page (the completed story) shows the last page.
int PageOf(int level, int levelsPerPage, int pages);

// Paging without wrap-around.
int NextPage(int page, int pages);
int PreviousPage(int page);

// The play button shows while the selection is at most the number of buttons; the completed
// story (selection one past the last button) hides it until a level is chosen.
bool PlayVisible(int selectionBefore, int buttons);

// The level that play starts: the selection when it is an open level, otherwise the newest
// open level (the first level when the store claims none is open).
int PlayableLevel(int selection, int unlocked, int buttons);

// The level whose objective the panel shows: the selection, within the entries the data asset
// has. The completed story selects one past the last button; the data may hold an entry there
// for it, otherwise the panel shows the last level.
int ObjectiveLevel(int selection, int entries);

// A load's progress in whole percent, truncated toward zero, with the sign straight after:
// "45%".
std::string PercentText(float progress);

// A load is ready to take over once its progress stands at 0.9.
bool ReadyToActivate(float progress);

}  // namespace paging
