/*
 * Reads and writes the game's saved values by forwarding straight to iron::Prefs under the key
 * strings declared in the class, so nothing here can fall out of step with the store. Most setters
 * overwrite, but those for cash, headshots and kills read the stored total and write back a
 * changed one. Per-character and per-level values get their key from a prefix and an index. The
 * last two functions describe the keys themselves, and KnownKindOf checks an indexed key by
 * rebuilding it with the same maker that the accessors use.
 */
#include "game/progress/PlayerPrefsManager.h"

#include <cstdint>

#include "engine/Device.h"
#include "engine/store/Prefs.h"

using iron::Prefs;
using iron::ValueKind;

namespace {
// Coins and counters wrap around like the 32-bit ints they are; the sum is formed unsigned so
// an overflow is defined rather than undefined behaviour.
int WrappingAdd(int a, int b) {
    // For example, 2147483647 plus 1 comes back as -2147483648. A negative b works too: its
    // unsigned form wraps the sum down, so 10 and -3 give 7.
    return static_cast<int>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}
// Going below zero is no overflow: 10 minus 30 is simply -20. Only passing the lowest int wraps
// round to large positive values.
int WrappingSubtract(int a, int b) {
    return static_cast<int>(static_cast<std::uint32_t>(a) - static_cast<std::uint32_t>(b));
}
}  // namespace

int PlayerPrefsManager::GetFirstRun() {
    return Prefs::GetInt(FirstRunPref);
}
void PlayerPrefsManager::SetFirstRun(int value) {
    Prefs::SetInt(FirstRunPref, value);
}

int PlayerPrefsManager::GetCash() {
    return Prefs::GetInt(CashPref);
}
// With 100 coins stored, SetCash(50) leaves 150 and SetCash(0) changes nothing, so this cannot be
// used to reset the balance. Calling it twice pays twice.
void PlayerPrefsManager::SetCash(int value) {
    Prefs::SetInt(CashPref, WrappingAdd(GetCash(), value));
}
// There is no floor at zero: taking 80 from 50 stores -30. A caller that must not overdraw
// compares the price with GetCash first.
void PlayerPrefsManager::DeductCash(int value) {
    Prefs::SetInt(CashPref, WrappingSubtract(GetCash(), value));
}

std::string PlayerPrefsManager::GetPlayerName() {
    return Prefs::GetString(PlayerNamePref);
}
void PlayerPrefsManager::SetPlayerName(const std::string& value) {
    Prefs::SetString(PlayerNamePref, value);
}

int PlayerPrefsManager::GetIsPlayerNameSet() {
    return Prefs::GetInt(IsPlayerNameSetPref);
}
void PlayerPrefsManager::SetIsPlayerNameSet(int value) {
    Prefs::SetInt(IsPlayerNameSetPref, value);
}

int PlayerPrefsManager::GetMap() {
    return Prefs::GetInt(MapPref);
}
// Writes the same key that GetMap reads, despite the different name.
void PlayerPrefsManager::SetSMap(int value) {
    Prefs::SetInt(MapPref, value);
}

int PlayerPrefsManager::GetLevelsOfStory_One() {
    return Prefs::GetInt(LevelsOfStory_OnePref);
}
void PlayerPrefsManager::SetLevelsOfStory_One(int value) {
    Prefs::SetInt(LevelsOfStory_OnePref, value);
}
int PlayerPrefsManager::GetLevelsOfStory_Two() {
    return Prefs::GetInt(LevelsOfStory_TwoPref);
}
void PlayerPrefsManager::SetLevelsOfStory_Two(int value) {
    Prefs::SetInt(LevelsOfStory_TwoPref, value);
}

int PlayerPrefsManager::GetCurrentLevelOfStoryOne() {
    return Prefs::GetInt(CurrentLevelOfStoryOnePref);
}
void PlayerPrefsManager::SetCurrentLevelOfStoryOne(int value) {
    Prefs::SetInt(CurrentLevelOfStoryOnePref, value);
}
int PlayerPrefsManager::GetCurrentLevelOfStoryTwo() {
    return Prefs::GetInt(CurrentLevelOfStoryTwoPref);
}
void PlayerPrefsManager::SetCurrentLevelOfStoryTwo(int value) {
    Prefs::SetInt(CurrentLevelOfStoryTwoPref, value);
}

int PlayerPrefsManager::GetCurrentlySelectedPlayer() {
    return Prefs::GetInt(CurrentlySelectedPlayerPref);
}
void PlayerPrefsManager::SetCurrentlySelectedPlayer(int value) {
    Prefs::SetInt(CurrentlySelectedPlayerPref, value);
}
int PlayerPrefsManager::GetCurrentlySelectedSkinPref() {
    return Prefs::GetInt(CurrentlySelectedSkinPref);
}
void PlayerPrefsManager::SetCurrentlySelectedSkinPref(int value) {
    Prefs::SetInt(CurrentlySelectedSkinPref, value);
}

// Index 2 gives "UnlockPlayer2". The index is not checked against the number of characters, and
// players' saves hold keys in this form, so a change to the format would leave stored unlocks
// unread.
std::string PlayerPrefsManager::UnlockPlayerKey(int index) {
    return UnlockPlayerPref + std::to_string(index);
}
int PlayerPrefsManager::GetUnlockPlayer(int index) {
    return Prefs::GetInt(UnlockPlayerKey(index));
}
void PlayerPrefsManager::SetUnlockPlayer(int index, int value) {
    Prefs::SetInt(UnlockPlayerKey(index), value);
}

std::string PlayerPrefsManager::LevelStarsKey(int index) {
    return LevelStarsPref + std::to_string(index);
}
int PlayerPrefsManager::GetLevelStars(int index) {
    return Prefs::GetInt(LevelStarsKey(index));
}
// Stores the value as given, without looking at the old one. Keeping the best result is up to the
// caller, who has to compare with GetLevelStars before writing.
void PlayerPrefsManager::SetLevelStars(int index, int value) {
    Prefs::SetInt(LevelStarsKey(index), value);
}

int PlayerPrefsManager::GetRateGame() {
    return Prefs::GetInt(RateGamePref);
}
void PlayerPrefsManager::SetRateGame(int value) {
    Prefs::SetInt(RateGamePref, value);
}
int PlayerPrefsManager::GetAmbientSound() {
    return Prefs::GetInt(AmbientSoundPref);
}
void PlayerPrefsManager::SetAmbientSound(int value) {
    Prefs::SetInt(AmbientSoundPref, value);
}
int PlayerPrefsManager::GetAmbientMusic() {
    return Prefs::GetInt(AmbientMusicPref);
}
void PlayerPrefsManager::SetAmbientMusic(int value) {
    Prefs::SetInt(AmbientMusicPref, value);
}
int PlayerPrefsManager::GetAmbientColor() {
    return Prefs::GetInt(AmbientColorPref);
}
void PlayerPrefsManager::SetAmbientColor(int value) {
    Prefs::SetInt(AmbientColorPref, value);
}
int PlayerPrefsManager::GetQuality() {
    return Prefs::GetInt(QualityPref);
}
void PlayerPrefsManager::SetQuality(int value) {
    Prefs::SetInt(QualityPref, value);
}
int PlayerPrefsManager::GetRenderScale() {
    // A stored 0 is a real choice ("auto"), and GetInt alone would also give 0 for an absent key,
    // so the key's presence has to be asked for first.
    if (!Prefs::HasKey(RenderScalePref)) return iron::QualitySettings::GetRenderScale();
    return Prefs::GetInt(RenderScalePref);
}
void PlayerPrefsManager::SetRenderScale(int value) {
    Prefs::SetInt(RenderScalePref, value);
}
float PlayerPrefsManager::GetSensitivity() {
    return Prefs::GetFloat(SensitivityPref);
}
void PlayerPrefsManager::SetSensitivity(float value) {
    Prefs::SetFloat(SensitivityPref, value);
}
int PlayerPrefsManager::GetNext() {
    return Prefs::GetInt(NextPref);
}
void PlayerPrefsManager::SetNext(int value) {
    Prefs::SetInt(NextPref, value);
}
int PlayerPrefsManager::GetIsGDPRSet() {
    return Prefs::GetInt(IsGDPRSetPref);
}
void PlayerPrefsManager::SetIsGDPRSet(int value) {
    Prefs::SetInt(IsGDPRSetPref, value);
}
// The key string behind this is "SwipeTut", not the accessor's name; saved data is found by that
// string.
int PlayerPrefsManager::GetTutorials() {
    return Prefs::GetInt(TutorialPref);
}
void PlayerPrefsManager::SetTutorials(int value) {
    Prefs::SetInt(TutorialPref, value);
}

int PlayerPrefsManager::GetGDPRValue() {
    return Prefs::GetInt(GDPRValuePref);
}
void PlayerPrefsManager::SetGDPRValue(int value) {
    Prefs::SetInt(GDPRValuePref, value);
}
int PlayerPrefsManager::GetResolution() {
    return Prefs::GetInt(ResolutionPref);
}
void PlayerPrefsManager::SetResolution(int value) {
    Prefs::SetInt(ResolutionPref, value);
}
int PlayerPrefsManager::GetNightMode() {
    return Prefs::GetInt(NightModePref);
}
void PlayerPrefsManager::SetNightMode(int value) {
    Prefs::SetInt(NightModePref, value);
}
int PlayerPrefsManager::GetHeadshot() {
    return Prefs::GetInt(HeadshotPref);
}
// Takes the number of new headshots, not a total: 7 stored and 2 passed leaves 9.
void PlayerPrefsManager::SetHeadshot(int value) {
    Prefs::SetInt(HeadshotPref, WrappingAdd(GetHeadshot(), value));
}
int PlayerPrefsManager::GetEnemyKilled() {
    return Prefs::GetInt(EnemyKilledPred);
}
void PlayerPrefsManager::SetEnemyKilled(int value) {
    Prefs::SetInt(EnemyKilledPred, WrappingAdd(GetEnemyKilled(), value));
}

void PlayerPrefsManager::DeleteAllData() {
    Prefs::DeleteAll();
}

std::string PlayerPrefsManager::TakeStoreNotice() {
    return Prefs::TakeNotice();
}

// The callback can use the ordinary setters, as WriteFirstRunValues does. The result is the
// store's own, handed on unchanged.
bool PlayerPrefsManager::RunAtomically(const std::function<void()>& writes) {
    return Prefs::RunAtomically(writes);
}

void PlayerPrefsManager::WriteFirstRunValues(int startingScore) {
    Prefs::RunAtomically([startingScore] {
        SetFirstRun(kYes);
        SetIsGDPRSet(kYes);
        SetAmbientSound(kYes);
        SetAmbientMusic(kYes);
        SetQuality(0);
        SetPlayerName("Davivuze");
        SetIsPlayerNameSet(1);
        SetLevelsOfStory_One(1);
        SetLevelsOfStory_Two(1);
        SetSMap(1);
        // Character 0 is unlocked along with being selected below, so a new game starts with a
        // character it owns.
        SetUnlockPlayer(0, kYes);
        SetCurrentlySelectedPlayer(0);
        SetSensitivity(5.0f);
        SetTutorials(kYes);
        // The writes above overwrite, but this one adds: with 200 coins already stored and a
        // startingScore of 100, the balance ends at 300.
        SetCash(startingScore);
    });
}

const std::vector<std::pair<std::string, ValueKind>>& PlayerPrefsManager::KnownKeys() {
    // Built once, on the first call, and shared by later ones. Each kind has to match the Prefs
    // call in the key's accessor, which is why the name is Text and the sensitivity Float.
    static const std::vector<std::pair<std::string, ValueKind>> keys = {
        {FirstRunPref, ValueKind::Int},
        {CashPref, ValueKind::Int},
        {PlayerNamePref, ValueKind::Text},
        {IsPlayerNameSetPref, ValueKind::Int},
        {MapPref, ValueKind::Int},
        {LevelsOfStory_OnePref, ValueKind::Int},
        {LevelsOfStory_TwoPref, ValueKind::Int},
        {CurrentLevelOfStoryOnePref, ValueKind::Int},
        {CurrentLevelOfStoryTwoPref, ValueKind::Int},
        {CurrentlySelectedPlayerPref, ValueKind::Int},
        {CurrentlySelectedSkinPref, ValueKind::Int},
        {UnlockPlayerPref, ValueKind::Int},
        {LevelStarsPref, ValueKind::Int},
        {RateGamePref, ValueKind::Int},
        {AmbientSoundPref, ValueKind::Int},
        {AmbientMusicPref, ValueKind::Int},
        {AmbientColorPref, ValueKind::Int},
        {QualityPref, ValueKind::Int},
        {SensitivityPref, ValueKind::Float},
        {NextPref, ValueKind::Int},
        {IsGDPRSetPref, ValueKind::Int},
        {TutorialPref, ValueKind::Int},
        {GDPRValuePref, ValueKind::Int},
        {ResolutionPref, ValueKind::Int},
        {NightModePref, ValueKind::Int},
        {HeadshotPref, ValueKind::Int},
        {EnemyKilledPred, ValueKind::Int},
    };
    return keys;
}

std::optional<ValueKind> PlayerPrefsManager::KnownKindOf(const std::string& key) {
    // Keys made of a prefix and an int index; the bare prefix is never a key of its own.
    const std::pair<const std::string*, std::string (*)(int)> indexed[] = {
        {&UnlockPlayerPref, &UnlockPlayerKey}, {&LevelStarsPref, &LevelStarsKey}};
    // First pass: keys stored under exactly their listed name, such as "Cash". A bare
    // "UnlockPlayer" matches its entry too but is passed over as a prefix, and the second pass
    // then rejects it for having no digits.
    for (const auto& [name, kind] : KnownKeys()) {
        bool prefix = false;
        for (const auto& [p, makeKey] : indexed) prefix = prefix || name == *p;
        if (key == name && !prefix) return kind;
    }
    for (const auto& [p, makeKey] : indexed) {
        const std::string& prefix = *p;
        // A key shorter than the prefix compares unequal here, so the substr below starts within
        // the key.
        if (key.compare(0, prefix.size(), prefix) != 0) continue;
        // Exactly what the key's maker produces for some int index: optional minus, digits, no
        // leading zero, within int range.
        const std::string digits = key.substr(prefix.size());
        size_t first = (!digits.empty() && digits[0] == '-') ? 1 : 0;
        // Turns away an empty index and a lone minus. Ten digits are enough for any int, and the
        // limit keeps the sum below from overflowing a long long.
        if (digits.size() == first || digits.size() - first > 10) continue;
        long long index = 0;
        bool number = true;
        for (size_t i = first; i < digits.size() && number; ++i) {
            if (digits[i] < '0' || digits[i] > '9') number = false;
            index = index * 10 + (digits[i] - '0');
        }
        if (!number) continue;
        // The sign is applied in long long, since 2147483648 does not fit an int while its
        // negative does.
        if (first == 1) index = -index;
        // Must come before the cast below, which could otherwise change the value: 2147483648 has
        // ten digits but is out of range.
        if (index < INT32_MIN || index > INT32_MAX) continue;
        // The round trip catches spellings the maker never produces: "UnlockPlayer007" parses to 7
        // and rebuilds as "UnlockPlayer7", and "UnlockPlayer-0" rebuilds as "UnlockPlayer0".
        if (makeKey(static_cast<int>(index)) != key) continue;
        // Both indexed families have int accessors. One of another kind would need its kind
        // carried in the indexed table.
        return ValueKind::Int;
    }
    return std::nullopt;
}
