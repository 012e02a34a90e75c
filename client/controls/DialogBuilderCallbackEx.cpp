/*
 * Maps layout element class names to factories for the program's own controls. The dialog builder
 * passes a class name to CreateControl, FindElement matches it against the sixteen-entry table,
 * and that entry's creator builds the control. The two entries that start without a creator create
 * nothing until SetCreator fills them. The creators use nothrow new, so a failed allocation also
 * comes back as null.
 */
#include "controls/DialogBuilderCallbackEx.h"

#include <cwchar>
#include <new>

#include "controls/CtrlListFriend.h"
#include "controls/CtrlListQunshuaUser.h"
#include "controls/FaceListItem.h"
#include "controls/FaceListUI.h"
#include "controls/GiftControlUI.h"
#include "controls/GiftListItem.h"
#include "controls/GiftListUI.h"
#include "controls/ListFriendItem.h"
#include "controls/MultiImageUI.h"
#include "controls/RoomCtrlUI.h"
#include "controls/RoomGroupTreeUI.h"
#include "controls/VideoImgPreviewUI.h"
#include "controls/VideoPane.h"

// Constant-initialised: the wiring's two creators go into a table already whole.
CDialogBuilderCallbackEx::Entry CDialogBuilderCallbackEx::kEntries[16] = {
    {L"RGroupTree", []() -> DuiLib::CControlUI* { return new (std::nothrow) CRoomGroupTreeUI; }},
    {L"UserList", []() -> DuiLib::CControlUI* { return new (std::nothrow) CCtrlListFriend; }},
    {L"GiftList", []() -> DuiLib::CControlUI* { return new (std::nothrow) CGiftListUI; }},
    {L"FaceList", []() -> DuiLib::CControlUI* { return new (std::nothrow) CFaceListUI; }},
    {L"GiftListItem", []() -> DuiLib::CControlUI* { return new (std::nothrow) CGiftListItem; }},
    {L"UserListItem", []() -> DuiLib::CControlUI* { return new (std::nothrow) CListFriendItem; }},
    {L"FaceListItem", []() -> DuiLib::CControlUI* { return new (std::nothrow) CFaceListItem; }},
    {L"PubVideo", nullptr},     // program/ProgramWiring.cpp
    {L"PopPubVideo", nullptr},  // program/ProgramWiring.cpp
    {L"VideoPane", []() -> DuiLib::CControlUI* { return new (std::nothrow) CVideoPane; }},
    {L"VideoImg", []() -> DuiLib::CControlUI* { return new (std::nothrow) CVideoImgUI; }},
    {L"RoomCtrl", []() -> DuiLib::CControlUI* { return new (std::nothrow) CRoomCtrlUI; }},
    {L"GiftControl", []() -> DuiLib::CControlUI* { return new (std::nothrow) CGiftControlUI; }},
    {L"MVUserList",
     []() -> DuiLib::CControlUI* { return new (std::nothrow) CCtrlListQunshuaUser; }},
    {L"VideoImgPreview",
     []() -> DuiLib::CControlUI* { return new (std::nothrow) CVideoImgPreviewUI; }},
    {L"MultiImage", []() -> DuiLib::CControlUI* { return new (std::nothrow) CMultiImageUI; }},
};

// The match is exact and case-sensitive, and the first equal entry wins. The bound 16 must equal
// the table's size. A null name gives -1.
int CDialogBuilderCallbackEx::FindElement(LPCTSTR pstrClass) {
    if (!pstrClass) return -1;
    for (int i = 0; i < 16; ++i)
        if (std::wcscmp(kEntries[i].element, pstrClass) == 0) return i;
    return -1;
}

// Only replaces the creator of a listed element; an unknown name adds nothing and returns false. A
// null creator disables the entry. The table is static, so the change holds for every callback
// object.
bool CDialogBuilderCallbackEx::SetCreator(LPCTSTR pstrClass, Creator create) {
    const int i = FindElement(pstrClass);
    if (i < 0) return false;
    kEntries[i].create = create;
    return true;
}

// Null both for an unknown name and for an entry whose creator has not been installed.
DuiLib::CControlUI* CDialogBuilderCallbackEx::CreateControl(LPCTSTR pstrClass) {
    int i = FindElement(pstrClass);
    if (i < 0 || !kEntries[i].create) return nullptr;
    return kEntries[i].create();
}
