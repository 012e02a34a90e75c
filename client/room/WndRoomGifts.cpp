// Gifts, seals and effects the room sends, and its gift pane.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

#include "app/ClientApp.h"
#include "app/OutsideOpen.h"
#include "catalogs/CaitiaoManager.h"
#include "catalogs/GiftManager.h"
#include "catalogs/SealManager.h"
#include "controls/AnsiField.h"
#include "controls/GiftListUI.h"
#include "fenlo/UIExtra.h"
#include "kernel/CommKernel.h"
#include "room/RoomSession.h"
#include "room/VideoMessages.h"
#include "room/WndRoom.h"
#include "win32/crt.h"
#include "win32/text.h"

using namespace DuiLib;
using namespace roomsession;

namespace {

// The race shows at most this many gift images, so a count of 99 draws 10 while the text still
// says 99.
constexpr int kMaxRaceRepeats = 10;

// Tiles use negative tags so that OnNotify sends their clicks to OnAppTileClick rather than
// treating them as gift ids.
struct AppTile {
    int tag;
    const wchar_t* image;
    const wchar_t* caption;
};

// Currency exchange, the outside game page, paid services, personal centre, sales.
const AppTile kAppTiles[] = {
    {-1, L"app_exchange.png", L"兑换"}, {-3, L"app_game.png", L"游戏"},
    {-4, L"app_paid.png", L"增值"},     {-5, L"app_center.png", L"个人中心"},
    {-6, L"app_sales.png", L"商城"},
};

CGiftManager* GiftCatalog() {
    CCommKernelData* data = KernelData();
    return data ? data->m_pGiftManager : nullptr;
}

}  // namespace

void CWndRoom::SendGiftWithWords(int targetId, int giftId, int count, const char* words) {
    m_gifts.SendWithWords(targetId, giftId, count, words);
}

void CWndRoom::SendSealReq(int userId, int sealId) {
    m_gifts.SendSeal(userId, sealId);
}

// The caitiao goes to the tag of the chat combo's selected item; with no combo or no selection,
// the target is 0.
void CWndRoom::SendCaitiaoToChatTarget() {
    int target = 0;
    if (m_pChatUserCombo) {
        const int sel = m_pChatUserCombo->GetCurSel();
        if (CControlUI* item = sel >= 0 ? m_pChatUserCombo->GetItemAt(sel) : nullptr)
            target = static_cast<int>(item->GetTag());
    }
    SendCaitiao(target, -1);
}

void CWndRoom::OnPaneQuickGift(WPARAM, LPARAM lParam) {
    const auto* gift = reinterpret_cast<const tagPaneQuickGift*>(lParam);
    if (!gift) return;
    // Kind 1 sends the gift with empty words; every other kind sends a caitiao to the same user.
    if (gift->kind == 1) {
        SendGiftWithWords(gift->targetUserId, gift->giftId, gift->count, "");
        return;
    }
    SendCaitiao(gift->targetUserId, -1);
}

void CWndRoom::GroupGiftStep() {
    // Step returning false ends the group-gift timer.
    if (!m_gifts.Step()) ::KillTimer(m_hWnd, kTimerGroupGift);
}

void CWndRoom::RunGroupGiftTimer() {
    GroupGiftStep();
    // The timer is also stopped once the step leaves no work, even when Step itself returned true.
    if (!m_gifts.HasWork()) ::KillTimer(m_hWnd, kTimerGroupGift);
}

void CWndRoom::FillGiftPane() {
    CGiftManager* gifts = GiftCatalog();
    // Catalog groups 0 to 3 fill the four gift lists, and a missing list or group is skipped. Each
    // item's image is named by its id, as in 12.png for gift 12.
    for (int g = 0; g < 4 && gifts; ++g) {
        auto* list = dynamic_cast<CGiftListUI*>(m_pGiftList[g]);
        tag_GiftGroupInfo* group = gifts->FindGiftGroupItem(g);
        if (!list || !group) continue;
        // The tab is named for the catalog's group it shows, not for the layout's guess.
        if (!group->groupName.empty())
            if (CControlUI* tab = Find(winplat::FormatText(L"giftgroup_%d", g + 1).c_str()))
                tab->SetText(group->groupName.c_str());
        for (tag_GiftItemInfo* item : group->items) {
            if (!item) continue;
            const std::wstring image = std::to_wstring(item->giftId) + L".png";
            list->AddGiftItem(item->giftId, image.c_str(), item->giftName.c_str());
        }
    }
    if (auto* apps = dynamic_cast<CGiftListUI*>(m_pAppList))
        for (const AppTile& tile : kAppTiles) apps->AddGiftItem(tile.tag, tile.image, tile.caption);
}

void CWndRoom::OnAppTileClick(int tag) {
    CCommKernelData* data = KernelData();
    // -2 has no tile but is handled like -1. The two page tiles need kernel data; the others do
    // not.
    switch (tag) {
        case -6:
            if (data) OpenPage(data->m_GlobalConfig.agent_url);
            break;
        case -5:
            if (data) OpenPage(data->m_GlobalConfig.usercenter_url);
            break;
        case -4:
            ShowGetPaidWnd();
            break;
        case -3:
            theApp.OpenGame(2);
            break;
        case -2:
        case -1:
            ShowExchangeWnd();
            break;
        default:
            break;
    }
}

void CWndRoom::OnGiftRollNotify() {
    CCommKernelData* data = KernelData();
    auto* race = dynamic_cast<CFlyGiftLabelUI*>(m_pFlyGiftRace);
    if (!data || !race) return;
    const tag_GiftRollInfo& roll = data->m_GiftRollInfo;
    // A negative count is no gift to show.
    if (roll.nGiftId == 0 || roll.nCount <= 0) return;
    const int myId = data->GetLocalUser()->userId;
    // strnlen keeps the read within the field even when a name fills it with no terminator; alias
    // abc for user 42 gives abc(42).
    const auto named = [](const char* field, size_t width, int id) {
        const std::string name(field, strnlen(field, width));
        return name + "(" + std::to_string(id) + ")";
    };
    // As in the chat line, only users other than the giver and receiver see an anonymous giver
    // hidden.
    const bool hidden = roll.bAnonymous == 1 && roll.nGiverId != myId && roll.nReceiverId != myId;
    const std::string giver =
        hidden ? winplat::WideToAnsi(L"神秘人")
               : named(roll.szGiverAlias, sizeof roll.szGiverAlias, roll.nGiverId);
    const std::string receiver =
        named(roll.szReceiverAlias, sizeof roll.szReceiverAlias, roll.nReceiverId);
    tag_GiftItemInfo* gift = GiftCatalog() ? GiftCatalog()->FindGiftItem(roll.nGiftId) : nullptr;
    // An unknown gift still goes into the race, shown by its id in the fallback text.
    const std::string giftName =
        gift ? winplat::WideToAnsi(gift->giftName) + " "
             : winplat::WideToAnsi(L"未知礼物(" + std::to_wstring(roll.nGiftId) + L")");
    const std::string words(roll.szThirdName, strnlen(roll.szThirdName, sizeof roll.szThirdName));
    // The 32-bit field at offset 24 is read as a time and shown as local [HH:MM].
    const time_t when = static_cast<time_t>(roll.nValue24);
    struct tm local {};
    localtime_r(&when, &local);
    char clock[16];
    std::snprintf(clock, sizeof clock, "[%02d:%02d]", local.tm_hour, local.tm_min);
    const std::string image =
        winplat::WideToAnsi(std::wstring(data->m_szAppPath) + L"\\skin\\MVChat\\gift\\" +
                            std::to_wstring(roll.nGiftId) + L"_1.gif");
    // The race holds one entry: it is cleared, filled, and its scroll timer is set on the control.
    race->Clear();
    race->AddTrackItemA(image.c_str(), std::min(roll.nCount, kMaxRaceRepeats), giver.c_str(),
                        winplat::WideToAnsi(L"赠送给:").c_str(), receiver.c_str(),
                        std::to_string(roll.nCount).c_str(), winplat::WideToAnsi(L"个").c_str(),
                        giftName.c_str(), words.c_str(), clock);
    m_pm.SetTimer(m_pFlyGiftRace, kControlScrollTimer, kGiftStripStepMs);
}

// The gift id is the low 16 bits of the 32-bit value at offset 8, so 0x000500D1 gives 0xD1, which
// is 209. A known gift with a flash plays that flash; otherwise the id itself is queued with kind
// 1.
void CWndRoom::OnPlayFireworksNotify(const char* payload) {
    CCommKernelData* data = KernelData();
    if (!data || !payload || data->m_UserEnv.m_bShiledGiftEffect) return;
    int32_t third = 0;
    std::memcpy(&third, payload + 8, sizeof third);
    const int giftId = third & 0xFFFF;
    tag_GiftItemInfo* gift = GiftCatalog() ? GiftCatalog()->FindGiftItem(giftId) : nullptr;
    tag_PropsFlashPlayTaskItem task{};
    if (gift && gift->flashId > 0) {
        task.number = static_cast<uint16_t>(gift->flashId);
    } else {
        task.number = static_cast<uint16_t>(giftId);
        task.kind = 1;
    }
    data->m_PropsTaskMgr.AddPlayTask(task);
}
