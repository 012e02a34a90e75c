// Room notifications about gifts, lucky wins, seals, fireworks, the loudspeaker and
// money.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "catalogs/GiftManager.h"
#include "controls/AnsiField.h"
#include "controls/CtrlListFriend.h"
#include "controls/LuckyMsgBox.h"
#include "controls/UserRowFill.h"
#include "dialogs/AdminInput.h"
#include "kernel/CommKernel.h"
#include "model/FixedText.h"
#include "model/RoomManager.h"
#include "model/RoomObj.h"
#include "model/UserObj.h"
#include "room/ChatLines.h"
#include "room/NotifyLines.h"
#include "room/NotifyPayload.h"
#include "room/RoomSession.h"
#include "room/WndRoom.h"
#include "session/CommKernelData.h"
#include "util/LogPrint.h"
#include "win32/clock.h"
#include "win32/loop.h"

using namespace DuiLib;

using roomsession::FindRoom;

namespace {

constexpr uint16_t kGiftFailedAnswer = 48;
constexpr uint16_t kGiftAnswer = 49;
constexpr uint16_t kFireworksPickedAnswer = 57;
constexpr uint16_t kLuckyAnswer = 60;
constexpr uint16_t kLoudspeakerAnswer = 61;
constexpr uint16_t kSealAnswer = 95;

// Three names of this width follow one another from offset 33: the giver at 33, the receiver at 50
// and the third at 67.
constexpr size_t kNameWidth = 17;
// The gift given: where its fields lie.
constexpr size_t kGiftDisplayAt = 20;
constexpr size_t kGiftAnonymousAt = 22;
constexpr size_t kGiftValue24At = 24;
constexpr size_t kGiftBaseCountAt = 28;
constexpr size_t kGiftRollAt = 32;
constexpr size_t kGiftNamesAt = 33;
// The lucky reward: the count, then the multipliers.
constexpr size_t kLuckyCountAt = 10;
constexpr size_t kLuckyFirstAt = 12;

// The two fireworks items and their words.
constexpr int kBigFireworks = 209;
constexpr int kSmallFireworks = 216;

// Where the lucky banner goes, from the room window's centre.
constexpr int kLuckyBoxHalfWidth = 293;
constexpr int kLuckyBoxHalfHeight = 117;

// Null when the kernel data or its gift catalog is missing, as well as for an unknown id.
tag_GiftItemInfo* FindGift(int giftId) {
    CCommKernelData* data = KernelData();
    return data && data->m_pGiftManager ? data->m_pGiftManager->FindGiftItem(giftId) : nullptr;
}

// Returns 0 when there is no kernel data.
int MyId() {
    CCommKernelData* data = KernelData();
    return data ? data->GetLocalUser()->userId : 0;
}

// Always passes two numbers; a format with one %d leaves the second unused.
std::wstring Format(const wchar_t* fmt, int a, int b = 0) {
    return winplat::FormatText(fmt, a, b);
}

}  // namespace

// Starts from 1, so an empty combo, or one with no parsable item, gives 1. Items are parsed into
// 64 bits and the largest is capped: items 1, 99 and 1314 give 1314, while 9999999999 gives
// 2147483647.
int CWndRoom::GetLargestGiftCount() {
    // Read from the list each time: the layout, not this file, says what is offered.
    int64_t largest = 1;
    for (int i = 0; m_pGiftNumCombo && i < m_pGiftNumCombo->GetCount(); ++i) {
        CControlUI* item = m_pGiftNumCombo->GetItemAt(i);
        int64_t value = 0;
        if (item && admininput::ParseCount(item->GetText().GetData(), value))
            largest = std::max(largest, value);
    }
    return static_cast<int>(std::min<int64_t>(largest, INT32_MAX));
}

void CWndRoom::OnTradeGiftFailed(const char* payload) {
    const NotifyPayload p(payload, kGiftFailedAnswer);
    if (!p.Valid()) return;
    InsertHintLine(1, 1, Format(L"赠送礼物失败,失败代码=%d.", p.I32(0)).c_str());
}

// Offsets 0 to 16 hold the room, giver, receiver, gift and count, and an unknown gift id ends the
// handler. After that the work splits three ways: the chat line and notice queue only for this
// room with display byte 2, the gift race whenever the roll byte is not negative, and the flash
// effect whenever the gift has one and effects are not shielded.
void CWndRoom::OnTradeGiftNotify(const char* payload) {
    const NotifyPayload p(payload, kGiftAnswer);
    CCommKernelData* data = KernelData();
    if (!p.Valid() || !data) return;
    const int roomId = p.I32(0), giverId = p.I32(4), receiverId = p.I32(8);
    const int giftId = p.I32(12), count = p.I32(16);
    const bool anonymous = p.U8(kGiftAnonymousAt) == 1;
    const std::string giverName = p.Field(kGiftNamesAt, kNameWidth);
    const std::string receiverName = p.Field(kGiftNamesAt + kNameWidth, kNameWidth);
    const std::string thirdName = p.Field(kGiftNamesAt + 2 * kNameWidth, kNameWidth);
    tag_GiftItemInfo* item = FindGift(giftId);
    if (!item) return;

    if (roomId == m_nRoomId && p.U8(kGiftDisplayAt) == 2) {
        CRoomObj* room = FindRoom(m_nRoomId);
        const int me = MyId();
        std::wstring giverLink, receiverLink;
        // An anonymous giver is hidden only from users who are neither giver nor receiver; the
        // receiver is always named.
        if (anonymous && me != giverId && me != receiverId)
            FormatAnonymousLink(giverLink);
        else
            FormatUserLink(giverId, room ? room->FindUser(giverId) : nullptr, giverName.c_str(),
                           giverId == me, giverLink);
        FormatUserLink(receiverId, room ? room->FindUser(receiverId) : nullptr,
                       receiverName.c_str(), receiverId == me, receiverLink);
        const std::wstring head =
            NotifyLines::GiftHead(giverLink, receiverLink, count, item->giftName, giftId);

        if (m_pGiftNoticeQueue) {
            auto* notice = new tagGiftNoticeInfo;
            notice->strHead = head;
            notice->strGiftName = L"枚";
            notice->strTail = L"</DIV>";
            notice->nUserId = receiverId;
            notice->nGiftId = giftId;
            notice->nTotal = count;
            notice->nBaseCount = p.I32(kGiftBaseCountAt);
            notice->nShown = 0;
            // The 60 ms timer starts only when the queue was empty before this push; a push onto a
            // non-empty queue starts none.
            const bool idle = m_pGiftNoticeQueue->GetCount() == 0;
            m_pGiftNoticeQueue->Push(notice);
            if (idle) ::SetTimer(m_hWnd, kTimerGiftNotice, 60, nullptr);
        }

        // Price times count passes 32 bits for dear gifts in numbers.
        const int64_t value = int64_t{item->price} * count;
        if (value >= data->m_GlobalConfig.giftthankpricelimit && receiverId == me && m_pPrivTextOut)
            m_pPrivTextOut->WriteBlock(NotifyLines::ThankLine(giverLink, receiverLink, giverName,
                                                              count, item->giftName, value)
                                           .c_str(),
                                       0);
    }

    // The fields are copied into the shared roll record before OnGiftRollNotify, which reads them
    // from there. A signed roll byte of 0 to 127 shows the race, and a negative one skips it.
    if (p.I8(kGiftRollAt) >= 0) {
        tag_GiftRollInfo& roll = data->m_GiftRollInfo;
        roll.nRoomId = roomId;
        roll.nGiverId = giverId;
        roll.nReceiverId = receiverId;
        roll.nGiftId = giftId;
        roll.nCount = count;
        roll.bAnonymous = p.U8(kGiftAnonymousAt);
        roll.nValue24 = p.I32(kGiftValue24At);
        SetFixedFieldText(roll.szGiverAlias, sizeof roll.szGiverAlias, giverName.c_str());
        SetFixedFieldText(roll.szReceiverAlias, sizeof roll.szReceiverAlias, receiverName.c_str());
        SetFixedFieldText(roll.szThirdName, sizeof roll.szThirdName, thirdName.c_str());
        OnGiftRollNotify();
    }

    if (item->flashId >= 1 && !data->m_UserEnv.m_bShiledGiftEffect) {
        tag_PropsFlashPlayTaskItem task{};
        task.number = static_cast<uint16_t>(item->flashId);
        data->m_PropsTaskMgr.AddPlayTask(task);
    }
}

// The first wrap only reaches the count at offset 10. The payload is wrapped again to cover 12
// bytes plus 2 per multiplier, so three multipliers lie at 12, 14 and 16. Offsets 0, 4 and 8 give
// the room, the sender and a 16-bit gift id. A sender outside the room, an unknown gift or another
// room ends the handler here.
void CWndRoom::OnLuckyGiftReward(const char* payload) {
    const NotifyPayload head(payload, kLuckyAnswer);
    if (!head.Valid()) return;
    // The kernel checked the stated number of multipliers against the answer.
    const size_t count = head.U16(kLuckyCountAt);
    const NotifyPayload p(payload, kLuckyFirstAt + 2 * count);
    CRoomObj* room = FindRoom(m_nRoomId);
    CUserObj* sender = room ? room->FindUser(p.I32(4)) : nullptr;
    tag_GiftItemInfo* item = FindGift(p.U16(8));
    if (!sender || !item || p.I32(0) != m_nRoomId) return;

    std::vector<int16_t> multipliers;
    std::map<int, int> counts;
    for (size_t i = 0; i < count; ++i) {
        const int16_t m = p.I16(kLuckyFirstAt + 2 * i);
        multipliers.push_back(m);
        // Tallies equal multipliers for the private line, so 10, 10 and 50 become {10: 2, 50: 1}.
        ++counts[m];
    }
    const bool mine = sender->userId == MyId();
    if (mine && m_pPrivTextOut) {
        std::wstring link;
        FormatUserLink(sender->userId, sender, nullptr, true, link);
        m_pPrivTextOut->WriteBlock(
            NotifyLines::LuckyRewardLine(link, item->giftName, counts).c_str(), 0);
    }
    for (const std::wstring& text :
         NotifyLines::LuckyBoxTexts(sender->alias, item->giftName, multipliers, item->price)) {
        // Before each text, the banner is moved over the room window's centre, and SaveBasePos
        // records that spot after the move.
        if (!m_pLuckyMsgBox) break;
        if (::IsWindow(m_pLuckyMsgBox->GetHWND())) {
            RECT rc{};
            ::GetWindowRect(m_hWnd, &rc);
            const int x = rc.left + (rc.right - rc.left) / 2 - kLuckyBoxHalfWidth;
            const int y = rc.top + (rc.bottom - rc.top) / 2 - kLuckyBoxHalfHeight;
            ::SetWindowPos(m_pLuckyMsgBox->GetHWND(), nullptr, x, y, 0, 0,
                           SWP_NOACTIVATE | SWP_NOSIZE | SWP_NOZORDER);
            m_pLuckyMsgBox->SaveBasePos();
        }
        m_pLuckyMsgBox->Show(text.c_str());
    }
}

void CWndRoom::OnLoudspeakerMsg(const char* payload) {
    const NotifyPayload p(payload, kLoudspeakerAnswer);
    if (!p.Valid() || !m_pLabaZone) return;
    // The text starts at offset 4, after the number at 0.
    std::string text = p.TailText(4);
    // No sender's record holds more; a longer text costs the narrow pane tens of
    // milliseconds of layout each.
    if (text.size() >= static_cast<size_t>(kRoomChatMaxText)) {
        const size_t received = text.size();
        std::string kept(static_cast<size_t>(kRoomChatMaxText), '\0');
        kept.resize(CopyAnsiField(&kept[0], kept.size(), text, FieldEnd::kKeepNul));
        text.swap(kept);
        __log_print__("tag_room: loudspeaker text of %zu bytes cut to %zu\n", received,
                      text.size());
    }
    const std::wstring block = NotifyLines::LoudspeakerBlock(p.I32(0), text);
    // An empty block writes nothing.
    if (!block.empty()) m_pLabaZone->WriteBlock(block.c_str(), 0);
}

void CWndRoom::OnSealNotify(const char* payload) {
    const NotifyPayload p(payload, kSealAnswer);
    if (!p.Valid()) return;
    // The marker is at offset 0, the marked user at 8, the 16-bit seal id at 12 and the minutes at
    // 14.
    const int markerId = p.I32(0), markedId = p.I32(8);
    const int sealId = p.U16(12), minutes = p.U16(14);
    // The minutes are the server's; the seal window only shows the catalog's.
    __log_print__("tag_room: seal %d on user %d by user %d for %d minutes\n", sealId, markedId,
                  markerId, minutes);
    // The seal's picture is the program's own; the line is written as a hint.
    if (m_pPrivTextOut)
        m_pPrivTextOut->WriteBlock(
            ChatLines::HintLine(1, NotifyLines::SealHint(markerId, markedId, sealId, minutes))
                .c_str(),
            0);
    // The mark is shown in the user, manager and wait-mic lists; the on-mic list is not updated
    // here.
    for (CCtrlListFriend* list : {m_pRoomUserList, m_pRoomMgrList, m_pWaitMicList})
        if (list) list->SetUserSeal(markedId, sealId);
    StartSealTimer();
}

// Tested first because SetTimer on a live id restarts its period, so a seal arriving every second
// would otherwise keep the timer from ever firing.
void CWndRoom::StartSealTimer() {
    // Without a seal to end, the timer would wake an idle room every 2 s for nothing.
    if (!winplat::IsTimerSet(m_hWnd, kTimerSeals)) ::SetTimer(m_hWnd, kTimerSeals, 2000, nullptr);
}

// True as soon as any user of the room has a non-empty seal image at the current time; with no
// room it is false.
bool CWndRoom::AnySealToEnd() const {
    const CRoomObj* room = FindRoom(m_nRoomId);
    if (!room) return false;
    const int64_t now = _time64(nullptr);
    for (const auto& entry : room->users)
        if (entry.second && !userrow::SealImageAt(*entry.second, now).empty()) return true;
    return false;
}

void CWndRoom::OnSendSealFailed() {
    InsertHintLine(1, 1, L"盖章错误!");
}

void CWndRoom::OnFireworksPicked(const char* payload) {
    const NotifyPayload p(payload, kFireworksPickedAnswer);
    if (!p.Valid()) return;
    // Offsets 8, 28 and 32 give the amount, the sender and the gift. The sender's own fireworks,
    // and any other gift, are not announced.
    const int senderId = p.I32(28), giftId = p.I32(32), amount = p.I32(8);
    if (senderId == MyId()) return;
    if (giftId == kBigFireworks)
        InsertHintLine(1, 1, Format(L"用户 %d 发送了大烟花,您捡了%d", senderId, amount).c_str());
    else if (giftId == kSmallFireworks)
        InsertHintLine(1, 1, Format(L"用户 %d 发送了小烟花,您捡了%d", senderId, amount).c_str());
}

void CWndRoom::OnTradeFireworksFailed(int, int) {
    InsertHintLine(1, 1, L"赠送烟花失败!");
}

// The 1 s fireworks timer starts for any id, even one that gets no hint.
void CWndRoom::OnTradeFireworksOk(int delaySeconds, int fireworksId) {
    if (fireworksId == kBigFireworks)
        InsertHintLine(1, 1, Format(L"增送大烟花成功成功,将于 %d 秒后播放!", delaySeconds).c_str());
    else if (fireworksId == kSmallFireworks)
        InsertHintLine(1, 1, Format(L"增送小烟花成功成功,将于 %d 秒后播放!", delaySeconds).c_str());
    ::SetTimer(m_hWnd, kTimerFireworks, 1000, nullptr);
}

void CWndRoom::OnMoneyTransferNotify(int senderId, int amount) {
    // The sender's own transfer gets a success hint and a refreshed balance; anyone else's is
    // announced as money received.
    if (senderId == MyId()) {
        InsertHintLine(1, 1, L"操作成功!");
        RefreshExchangeBalance();
    } else {
        InsertHintLine(1, 1,
                       Format(L"用户 [%d] 向您的帐户转帐 [%d] 金币!", senderId, amount).c_str());
    }
}

void CWndRoom::OnMoneyOpFailed() {
    InsertHintLine(1, 1, L"操作失败!");
}

// The gift race and the played fireworks are drawn with the gifts the room sends
// (WndRoomGifts.cpp).
