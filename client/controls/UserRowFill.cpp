/*
 * Fills one row of a user list from a user object: nickname and id text, level, manager, member,
 * seal, wealth and consumption pictures, and a mic state picture. FillFriendRow collects the row's
 * named parts once into a RowParts, then each SetImage or SetPlainText looks its part up there and
 * does nothing for names the layout lacks. Picture names come from the kernel data's level catalog
 * through LevelImage, keyed by catalog kind and level.
 */
#include "controls/UserRowFill.h"

#include <cwchar>
#include <string_view>
#include <utility>
#include <vector>

#include "controls/KernelData.h"
#include "model/UserObj.h"
#include "session/CommKernelData.h"
#include "win32/win32.h"

using namespace DuiLib;

namespace userrow {

namespace {

// Text colours of the nickname and id: the first for a user level above 12 or any room manager
// level, the second otherwise.
constexpr DWORD kHighlightText = 0xFFFF0000;
constexpr DWORD kNormalText = 0xFF000000;

// Level catalog kinds of the row's pictures.
constexpr int kKindUser = 1;
constexpr int kKindRoomMgr = 2;
constexpr int kKindMember = 3;
constexpr int kKindCastle = 4;
constexpr int kKindWealth = 6;
constexpr int kKindEntry = 7;
constexpr int kKindConsumeGrade = 8;
constexpr int kKindConsume = 9;
constexpr int kKindConsumeRank = 10;

CControlUI* CALLBACK MatchName(CControlUI* control, LPVOID name) {
    return control->GetName() == static_cast<const wchar_t*>(name) ? control : nullptr;
}

// The named parts of one row, found in one walk through it: a fill asks for a dozen
// of them, and a room fills thousands of rows. The first part of a name in the walk's
// order is the one FindPart would find.
class RowParts {
public:
    // Collect returns null for every control, so the walk covers the whole row; unnamed controls
    // are skipped.
    explicit RowParts(CControlUI* row) {
        m_parts.reserve(24);
        if (row) row->FindControl(Collect, this, UIFIND_ALL);
    }
    CControlUI* Find(std::wstring_view name) const {
        for (const auto& [partName, part] : m_parts)
            if (std::wstring_view(partName.str()) == name) return part;
        return nullptr;
    }

private:
    static CControlUI* CALLBACK Collect(CControlUI* control, LPVOID self) {
        CDuiString name = control->GetName();
        if (!name.IsEmpty())
            static_cast<RowParts*>(self)->m_parts.emplace_back(std::move(name), control);
        return nullptr;  // on through the whole row
    }
    std::vector<std::pair<CDuiString, CControlUI*>> m_parts;
};

void SetImage(const RowParts& parts, LPCTSTR part, const std::wstring& image) {
    if (CControlUI* c = parts.Find(part)) c->SetBkImage(image.c_str());
}

// The text parts (nickname, id) show network text: plain text, never markup.
void SetPlainText(const RowParts& parts, LPCTSTR part, const std::wstring& text, DWORD colour) {
    CControlUI* c = parts.Find(part);
    if (!c) return;
    // Only label controls get the colour and have HTML turned off; other controls just take the
    // text.
    if (auto* label = static_cast<CLabelUI*>(c->GetInterface(L"Label"))) {
        label->SetShowHtml(false);
        label->SetTextColor(colour);
    }
    c->SetText(text.c_str());
}

// Consumption level (levels[6]): three steps.
int ConsumeStep(int value) {
    // Example: 10 gives 1, 11 to 17 give 2, and 18 and above give 3.
    if (value >= 18) return 3;
    if (value >= 11) return 2;
    return 1;
}

// Consumption grade (levels[5]): five steps.
int GradeStep(int value) {
    if (value >= 20) return 5;
    if (value >= 16) return 4;
    if (value >= 11) return 3;
    if (value >= 6) return 2;
    return 1;
}

}  // namespace

// With a paint manager its own lookup is used; without one the row is walked with MatchName, which
// stops at the first match. A null row or name gives null.
CControlUI* FindPart(CPaintManagerUI* pm, CControlUI* row, LPCTSTR name) {
    if (!row || !name) return nullptr;
    if (pm) return pm->FindSubControlByName(row, name);
    return row->FindControl(MatchName, const_cast<wchar_t*>(name), UIFIND_ALL);
}

// Empty when there is no kernel data or no catalog picture for that kind and level, so the part's
// picture is set to nothing.
std::wstring LevelImage(int kind, int level) {
    CCommKernelData* data = KernelData();
    const wchar_t* name = data ? data->GetLevelImgName(kind, level) : nullptr;
    return name ? std::wstring(name) : std::wstring();
}

std::wstring SealImage(int sealId) {
    if (sealId < 1) return std::wstring();
    return winplat::FormatText(L"../Seal/%d_a.png", sealId);
}

// The seal shows only before its expiry: with sealExpiry 1000, now 999 shows it and now 1000 gives
// empty.
std::wstring SealImageAt(const CUserObj& user, int64_t now) {
    if (user.sealId < 1 || now >= user.sealExpiry) return std::wstring();
    return SealImage(user.sealId);
}

std::wstring AliasText(const CUserObj& user) {
    return winplat::AnsiToWide(user.alias);
}

// The paint manager argument is unused; null rows or users and rows of any other class are left
// untouched.
void FillFriendRow(CPaintManagerUI*, CControlUI* row, CUserObj* user, int64_t now) {
    if (!row || !user || std::wcscmp(row->GetClass(), L"ListContainerElementUI") != 0) return;
    const RowParts parts(row);
    const int mgrLevel = user->GetRoomMgrLevel();
    // Example: user level 13, or any manager level above 0, gets the highlight colour; level 12
    // with no manager level gets the normal one.
    const DWORD colour = (user->levels[0] > 12 || mgrLevel > 0) ? kHighlightText : kNormalText;
    SetPlainText(parts, L"calias", AliasText(*user), colour);
    SetPlainText(parts, L"idnumber", std::to_wstring(user->userId), colour);

    // Lord is tested before lady; either puts a castle picture (levels 101 and 100) in place of
    // the user level picture.
    if (user->flags & USER_FLAG_CASTLE_LORD)
        SetImage(parts, L"level1", LevelImage(kKindCastle, 101));
    else if (user->flags & USER_FLAG_CASTLE_LADY)
        SetImage(parts, L"level1", LevelImage(kKindCastle, 100));
    else
        SetImage(parts, L"level1", LevelImage(kKindUser, user->levels[0]));
    SetImage(parts, L"level2", user->entryFlag0 > 0 ? LevelImage(kKindEntry, 1) : L"");
    SetImage(parts, L"roomlevel", mgrLevel > 0 ? LevelImage(kKindRoomMgr, mgrLevel) : L"");
    SetImage(parts, L"yiyuanlevel", user->levels[1] > 0 ? LevelImage(kKindMember, 1) : L"");

    // The public mic flag wins over the VIP and secret mic flags when several are set.
    const wchar_t* mic = L"head\\21.png";
    if (user->flags & USER_FLAG_PUBLIC_MIC)
        mic = L"head\\22.png";
    else if (user->flags & (USER_FLAG_VIP_MIC | USER_FLAG_SECRET_MIC))
        mic = L"head\\29.png";
    SetImage(parts, L"video", mic);

    SetImage(parts, L"photo", L"Face/36/" + std::to_wstring(user->faceId) + L".png");
    SetImage(parts, L"seal", SealImageAt(*user, now));
    SetImage(parts, L"caifugrade",
             user->levels[4] >= 0 ? LevelImage(kKindWealth, user->levels[4]) : L"");

    // levels[6] takes precedence over levels[7]; when both are zero, xiaofeilevel is not set here,
    // and 1xiaofeilevel and weekstart are likewise only ever set, never cleared.
    if (user->levels[6] > 0)
        SetImage(parts, L"xiaofeilevel", LevelImage(kKindConsume, ConsumeStep(user->levels[6])));
    else if (user->levels[7] != 0)
        SetImage(parts, L"xiaofeilevel", LevelImage(kKindConsumeRank, user->levels[7]));
    if (user->levels[5] > 0)
        SetImage(parts, L"1xiaofeilevel",
                 LevelImage(kKindConsumeGrade, GradeStep(user->levels[5])));
    if (user->entranceEffects != 0) SetImage(parts, L"weekstart", L"head\\WeekStar1.gif");
}

}  // namespace userrow
