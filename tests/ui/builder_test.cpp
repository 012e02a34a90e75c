// The layout builder: the tree it makes, the program's callback, element names,
// cloning, loading into a container, and layouts it cannot use.
#include <QString>

#include <cwctype>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "controls/DialogBuilderCallbackEx.h"
#include "ui_fixture.h"

using namespace DuiLib;

namespace {

const wchar_t* kLayout =
    L"<?xml version=\"1.0\" encoding=\"utf-8\"?>"
    L"<Window size=\"400,300\" caption=\"0,0,0,28\" sizebox=\"3,3,3,3\" roundcorner=\"6,6\" "
    L"mininfo=\"200,150\">"
    L" <Font name=\"WenQuanYi Micro Hei\" size=\"12\" default=\"true\" />"
    L" <Font name=\"WenQuanYi Micro Hei\" size=\"16\" bold=\"true\" />"
    L" <Default name=\"Button\" value=\"textcolor=&quot;#FF112233&quot; height=&quot;24&quot;\" />"
    L" <VerticalLayout name=\"root\" bkcolor=\"#FFFFFFFF\" inset=\"10,10,10,10\">"
    L"  <Label name=\"title\" text=\"标题\" height=\"30\" font=\"1\" textcolor=\"#FF445566\" "
    L"tooltip=\"提示\" />"
    L"  <Button name=\"ok\" text=\"确定\" padding=\"5,2,0,2\" width=\"80\" />"
    L"  <button name=\"lower\" />"
    L"  <MyWidget name=\"custom\"><Label name=\"inside_custom\" /></MyWidget>"
    L"  <Mystery name=\"unknown\"><Label name=\"inside_unknown\" /></Mystery>"
    L"  <HorizontalLayout name=\"row\" height=\"40\">"
    L"   <Option name=\"opt1\" group=\"g\" selected=\"true\" width=\"50\" />"
    L"   <Option name=\"opt2\" group=\"g\" width=\"50\" />"
    L"   <Control name=\"spring\" />"
    L"   <Edit name=\"edit\" width=\"100\" enabled=\"false\" />"
    L"  </HorizontalLayout>"
    L"  <Control name=\"stretch\" />"
    L"  <Label name=\"floating\" float=\"true\" pos=\"20,200,120,220\" visible=\"false\" />"
    L" </VerticalLayout>"
    L"</Window>";

// Records every element name it is asked for; makes a container for "MyWidget".
class RecordingCallback : public IDialogBuilderCallback {
public:
    std::vector<std::wstring> asked;
    CControlUI* CreateControl(LPCTSTR cls) override {
        asked.emplace_back(cls);
        if (std::wstring(cls) == L"MyWidget") return new CContainerUI;
        return nullptr;
    }
};

class BuilderTest : public UiTest {};

TEST_F(BuilderTest, LayoutBecomesATreeWithItsAttributes) {
    CPaintManagerUI pm;
    CDialogBuilder builder;
    RecordingCallback cb;
    // The callback is asked first for each control element; it returns nullptr for everything but
    // "MyWidget", so the other elements fall back to the library's own classes.
    CControlUI* root = builder.Create(kLayout, nullptr, &cb, &pm);
    ASSERT_NE(root, nullptr);
    // The tree is attached to the paint manager before the FindControl lookups below.
    ASSERT_TRUE(pm.AttachDialog(root));
    EXPECT_EQ(root->GetName(), L"root");
    EXPECT_STREQ(root->GetClass(), L"VerticalLayoutUI");

    // Window attributes reach the paint manager.
    EXPECT_EQ(pm.GetInitSize().cx, 400);
    // caption="0,0,0,28" gives a bottom of 28, and mininfo="200,150" gives a cy of 150.
    EXPECT_EQ(pm.GetCaptionRect().bottom, 28);
    EXPECT_EQ(pm.GetSizeBox().left, 3);
    EXPECT_EQ(pm.GetRoundCorner().cx, 6);
    EXPECT_EQ(pm.GetMinInfo().cy, 150);
    // Each of the two Font elements adds one custom font. Index 1 is the second one, the bold
    // size-16 font.
    EXPECT_EQ(pm.GetCustomFontCount(), 2u);
    EXPECT_TRUE(pm.GetFontInfo(1)->bBold);

    auto* title = static_cast<CLabelUI*>(pm.FindControl(L"title"));
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->GetText(), L"标题");
    EXPECT_EQ(title->GetTextColor(), 0xFF445566u);
    // font="1" on the title picks that second, bold font.
    EXPECT_EQ(title->GetFont(), 1);
    EXPECT_EQ(title->GetToolTip(), L"提示");
    auto* ok = static_cast<CButtonUI*>(pm.FindControl(L"ok"));
    ASSERT_NE(ok, nullptr);
    EXPECT_STREQ(ok->GetClass(), L"ButtonUI");
    // The ok Button sets no textcolor or height of its own. Both come from the Default element's
    // value string, with its &quot; entities read as quotes.
    EXPECT_EQ(ok->GetTextColor(), 0xFF112233u) << "Default element applies to every Button";
    EXPECT_EQ(ok->GetFixedHeight(), 24);
    EXPECT_FALSE(pm.FindControl(L"edit")->IsEnabled());
    EXPECT_FALSE(pm.FindControl(L"floating")->IsVisible());
    auto* opt1 = static_cast<COptionUI*>(pm.FindControl(L"opt1"));
    auto* opt2 = static_cast<COptionUI*>(pm.FindControl(L"opt2"));
    ASSERT_TRUE(opt1 && opt2);
    EXPECT_TRUE(opt1->IsSelected());
    // Selecting opt2 in group "g" clears opt1.
    opt2->Selected(true);
    EXPECT_FALSE(opt1->IsSelected()) << "options of one group exclude each other";

    // Layout: fixed heights, padding, the stretchy rest and a floating control.
    root->SetPos(RECT{0, 0, 400, 300});
    // Worked layout: the root inset of 10 puts the title's top at 10, and its height of 30 puts
    // its bottom at 40. The ok button's padding 5,2,0,2 gives left 10+5=15 and top 40+2=42, and
    // width 80 gives right 95.
    EXPECT_EQ(title->GetPos().top, 10);
    EXPECT_EQ(title->GetPos().bottom, 40);
    EXPECT_EQ(ok->GetPos().left, 15);
    EXPECT_EQ(ok->GetPos().top, 42);
    EXPECT_EQ(ok->GetPos().right, 95);
    CControlUI* row = pm.FindControl(L"row");
    CControlUI* spring = pm.FindControl(L"spring");
    // In the row, opt1 and opt2 take 50+50=100 on the left and edit takes 100 on the right. The
    // spring control, with no width, gets what is left between them.
    EXPECT_EQ(spring->GetPos().left, row->GetPos().left + 100);
    EXPECT_EQ(spring->GetPos().right, row->GetPos().right - 100);
    CControlUI* stretch = pm.FindControl(L"stretch");
    EXPECT_EQ(stretch->GetPos().top, row->GetPos().bottom);
    // stretch has no height, so it fills from the row's bottom to 300 minus the bottom inset of
    // 10, which is 290.
    EXPECT_EQ(stretch->GetPos().bottom, 290);
    CControlUI* floating = pm.FindControl(L"floating");
    // The floating label is made visible and the root is laid out again. Its position then comes
    // straight from its pos attribute, since the root sits at 0,0.
    floating->SetVisible(true);
    root->SetPos(RECT{0, 0, 400, 300});
    EXPECT_EQ(floating->GetPos().left, 20);
    EXPECT_EQ(floating->GetPos().top, 200);
    EXPECT_EQ(floating->GetPos().right, 120);
}

TEST_F(BuilderTest, EveryElementIsAskedOfTheCallbackAndNamesAreCaseSensitive) {
    CPaintManagerUI pm;
    CDialogBuilder builder;
    RecordingCallback cb;
    ASSERT_TRUE(pm.AttachDialog(builder.Create(kLayout, nullptr, &cb, &pm)));
    // A set is used because only which names were asked matters here, not their order or repeats.
    std::set<std::wstring> asked(cb.asked.begin(), cb.asked.end());
    for (const wchar_t* n : {L"VerticalLayout", L"Label", L"Button", L"button", L"MyWidget",
                             L"Mystery", L"HorizontalLayout", L"Option", L"Control", L"Edit"})
        EXPECT_TRUE(asked.count(n)) << "not asked: " << QString::fromWCharArray(n).toStdString();
    // Window, Font and Default are read by the builder itself and are never offered to the
    // callback.
    EXPECT_FALSE(asked.count(L"Window") || asked.count(L"Font") || asked.count(L"Default"));
    // The callback's control is used, with its children.
    ASSERT_NE(pm.FindControl(L"custom"), nullptr);
    // ContainerUI as the class shows that the callback's object was used for "custom", and
    // inside_custom shows it got its children.
    EXPECT_STREQ(pm.FindControl(L"custom")->GetClass(), L"ContainerUI");
    EXPECT_NE(pm.FindControl(L"inside_custom"), nullptr);
    // Names nobody knows build nothing, children included; "button" is not "Button".
    EXPECT_EQ(pm.FindControl(L"unknown"), nullptr);
    EXPECT_EQ(pm.FindControl(L"inside_unknown"), nullptr);
    EXPECT_EQ(pm.FindControl(L"lower"), nullptr);
}

TEST_F(BuilderTest, TheProgramFactoryComparesWholeNamesExactly) {
    // The skins' element names, in the order they are compared.
    const wchar_t* names[] = {L"RGroupTree",   L"UserList",     L"GiftList",        L"FaceList",
                              L"GiftListItem", L"UserListItem", L"FaceListItem",    L"PubVideo",
                              L"PopPubVideo",  L"VideoPane",    L"VideoImg",        L"RoomCtrl",
                              L"GiftControl",  L"MVUserList",   L"VideoImgPreview", L"MultiImage"};
    CDialogBuilderCallbackEx factory;
    for (int i = 0; i < 16; ++i) {
        const wchar_t* n = names[i];
        std::string what = QString::fromWCharArray(n).toStdString();
        // FindElement returns the name's index in the order listed above, so the loop index must
        // match.
        EXPECT_EQ(CDialogBuilderCallbackEx::FindElement(n), i) << what;
        // Each name builds its entry's control, the room's two as the wiring gave them.
        CControlUI* made = factory.CreateControl(n);
        EXPECT_NE(made, nullptr) << what;
        delete made;
        // Another letter case, a trailing blank or a cut name is not the element.
        std::wstring upper(n), lower(n), blank(n), cut(n);
        // For "UserList", for example, the variants are "USERLIST", "userlist", "UserList " and
        // "UserLis". Each must give -1.
        for (auto& c : upper) c = static_cast<wchar_t>(towupper(c));
        for (auto& c : lower) c = static_cast<wchar_t>(towlower(c));
        blank += L' ';
        cut.pop_back();
        for (const std::wstring& other : {upper, lower, blank, cut})
            EXPECT_EQ(CDialogBuilderCallbackEx::FindElement(other.c_str()), -1) << what;
    }
    // Library class names are not in the factory's table.
    EXPECT_EQ(CDialogBuilderCallbackEx::FindElement(L"Button"), -1);
    EXPECT_EQ(factory.CreateControl(L"Button"), nullptr);
    // An element neither the factory nor the library knows builds nothing.
    CPaintManagerUI pm;
    CDialogBuilder builder;
    CControlUI* root =
        builder.Create(L"<Window><NoSuchControl name=\"u\" /><Button name=\"b\" /></Window>",
                       nullptr, &factory, &pm);
    ASSERT_NE(root, nullptr);
    // NoSuchControl builds nothing, so the Button is the returned root.
    EXPECT_STREQ(root->GetClass(), L"ButtonUI");
    delete root;
}

TEST_F(BuilderTest, KeptLayoutIsClonedAndCanLoadIntoAContainer) {
    CPaintManagerUI pm;
    CDialogBuilder item;
    // Creating from the XML text also keeps the layout in the builder, which IsLoaded confirms.
    CControlUI* first = item.Create(
        L"<ListContainerElement name=\"item\" height=\"30\"><Label name=\"nick\" text=\"n\" "
        L"/></ListContainerElement>",
        nullptr, nullptr, &pm);
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(item.IsLoaded());
    CListUI list;
    list.SetManager(&pm, nullptr, false);
    ASSERT_TRUE(list.Add(first));
    // A second tree from the kept layout, built straight into the list.
    CControlUI* second = item.Create(nullptr, &pm, &list);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, first);
    EXPECT_EQ(list.GetCount(), 2);
    EXPECT_EQ(list.GetItemAt(1), second);
    EXPECT_NE(pm.FindSubControlByName(second, L"nick"), nullptr);
    // Each tree has its own nick label.
    EXPECT_NE(pm.FindSubControlByName(second, L"nick"), pm.FindSubControlByName(first, L"nick"));
    second->SetTag(7);
    EXPECT_EQ(list.GetItemIndexByTag(7), 1);
    // RemoveByTag returns how many items it removed, here the one tagged 7.
    EXPECT_EQ(list.RemoveByTag(7), 1);
    EXPECT_EQ(list.GetCount(), 1);
}

// What a laid-out tree shows, control by control: class, name, text, place, colours.
std::wstring Describe(CControlUI* c) {
    const RECT r = c->GetPos();
    std::wstring s =
        std::wstring(c->GetClass()) + L" " + c->GetName().GetData() + L" \"" +
        c->GetText().GetData() + L"\" " + std::to_wstring(r.left) + L"," + std::to_wstring(r.top) +
        L"," + std::to_wstring(r.right) + L"," + std::to_wstring(r.bottom) + L" border " +
        std::to_wstring(c->GetBorderColor()) + L"/" + std::to_wstring(c->GetBorderSize());
    // GetInterface gives non-null only for matching controls. Labels add their text colour, and
    // containers add their children in order, recursively. Two equal strings therefore mean equal
    // trees down to every leaf's rectangle and colours.
    if (auto* label = static_cast<CLabelUI*>(c->GetInterface(L"Label")))
        s += L" ink " + std::to_wstring(label->GetTextColor());
    if (auto* box = static_cast<CContainerUI*>(c->GetInterface(L"Container"))) {
        s += L" {";
        for (int i = 0; i < box->GetCount(); ++i) s += Describe(box->GetItemAt(i)) + L"; ";
        s += L"}";
    }
    return s;
}

// A copy of a built tree is the tree built again, with controls of its own: it
// outlives its source. A tree with a class the copy does not know, or a scroll bar,
// gives no copy.
TEST_F(BuilderTest, ACopiedTreeIsTheTreeBuiltAgainWithControlsOfItsOwn) {
    CDialogBuilder builder;
    std::unique_ptr<CControlUI> source(builder.Create(
        L"<HorizontalLayout name=\"row\" inset=\"6,4,6,4\" childpadding=\"6\" height=\"44\">"
        L" <Control name=\"photo\" width=\"36\" bordercolor=\"#FFDDE3EA\" bordersize=\"1\" />"
        L" <VerticalLayout>"
        L"  <Label name=\"nick\" text=\"n\" textcolor=\"#FFFF0000\" height=\"18\" />"
        L"  <Control name=\"level\" width=\"16\" height=\"16\" padding=\"0,1,0,0\" />"
        L" </VerticalLayout>"
        L"</HorizontalLayout>"));
    ASSERT_NE(source, nullptr);
    // CopyTree is called here without a copier for extra classes.
    std::unique_ptr<CControlUI> copy(CContainerUI::CopyTree(*source));
    ASSERT_NE(copy, nullptr);
    // Create with no arguments builds the kept layout again. The result is the reference the copy
    // is compared with.
    std::unique_ptr<CControlUI> built(builder.Create());
    // The source is destroyed before the copy is laid out, so the copy must not depend on it.
    source.reset();
    // Both trees are laid out in the same 300x44 rectangle, so their described positions can be
    // compared.
    copy->SetPos(RECT{0, 0, 300, 44});
    built->SetPos(RECT{0, 0, 300, 44});
    EXPECT_EQ(Describe(copy.get()), Describe(built.get()));

    // Each case gives a layout, whether a copy is expected, and whether copyButton is passed. A
    // Button is copied only with copyButton. A VerticalLayout with a scroll bar gives no copy even
    // with it.
    const struct {
        const wchar_t* layout;
        bool copied;
        bool withShell;
    } cases[] = {
        {L"<HorizontalLayout><Button name=\"b\" /></HorizontalLayout>", false, false},
        {L"<HorizontalLayout><Button name=\"b\" /></HorizontalLayout>", true, true},
        {L"<HorizontalLayout><VerticalLayout vscrollbar=\"true\" /></HorizontalLayout>", false,
         true},
    };
    // copyButton uses CButtonUI's copy constructor and returns nullptr for any control that is not
    // a CButtonUI.
    auto copyButton = [](const CControlUI& c) -> CControlUI* {
        const auto* b = dynamic_cast<const CButtonUI*>(&c);
        return b ? new CButtonUI(*b) : nullptr;
    };
    for (const auto& c : cases) {
        CDialogBuilder b;
        std::unique_ptr<CControlUI> tree(b.Create(c.layout));
        ASSERT_NE(tree, nullptr);
        std::unique_ptr<CControlUI> copied(
            CContainerUI::CopyTree(*tree, c.withShell ? +copyButton : nullptr));
        EXPECT_EQ(copied != nullptr, c.copied) << QString::fromWCharArray(c.layout).toStdString();
    }
}

// The tree of a window has one root. Controls after it, written or included, would
// belong to nobody: they are not built (the sanitizer build sees what is left over).
TEST_F(BuilderTest, ControlsAfterTheRootAreNotBuilt) {
    CPaintManagerUI pm;
    CDialogBuilder b;
    RecordingCallback cb;
    // After the root come a Label, a Button, and an Include of WndMsgBox1.xml, which would
    // otherwise bring in okbtn.
    CControlUI* root = b.Create(
        L"<Window size=\"100,100\"><VerticalLayout name=\"root\"><Label name=\"in\" />"
        L"</VerticalLayout><Label name=\"after\" /><Button name=\"later\" />"
        L"<Include source=\"WndMsgBox1.xml\" count=\"2\" /></Window>",
        nullptr, &cb, &pm);
    ASSERT_NE(root, nullptr);
    ASSERT_TRUE(pm.AttachDialog(root));
    EXPECT_EQ(root->GetName(), L"root");
    EXPECT_NE(pm.FindControl(L"in"), nullptr);
    for (const wchar_t* n : {L"after", L"later", L"okbtn"}) EXPECT_EQ(pm.FindControl(n), nullptr);
    // The callback is asked only for the root and its one child, in that order. The elements after
    // the root are never offered to it.
    EXPECT_EQ(cb.asked, (std::vector<std::wstring>{L"VerticalLayout", L"Label"}));
}

TEST_F(BuilderTest, UnreadableLayoutsGiveNoTree) {
    CPaintManagerUI pm;
    CDialogBuilder b;
    // A file name that cannot be found gives no tree.
    EXPECT_EQ(b.Create(L"no-such-layout.xml", nullptr, nullptr, &pm), nullptr);
    // The unclosed VerticalLayout makes the XML unreadable. That gives nullptr, and nothing is
    // kept, as the IsLoaded check below shows.
    EXPECT_EQ(b.Create(L"<Window><VerticalLayout></Window>", nullptr, nullptr, &pm), nullptr);
    EXPECT_FALSE(b.IsLoaded());
    // With no text and no kept layout there is nothing to build.
    EXPECT_EQ(b.Create(nullptr, &pm, nullptr), nullptr);
    // The skin's own layouts parse.
    CDialogBuilder skin;
    // A name ending in .xml is loaded as a skin file. The loop below checks the controls expected
    // in that layout.
    CControlUI* box = skin.Create(L"WndMsgBox1.xml", nullptr, nullptr, &pm);
    ASSERT_NE(box, nullptr);
    ASSERT_TRUE(pm.AttachDialog(box));
    for (const wchar_t* n : {L"tip", L"okbtn", L"cancelbtn", L"closebtn", L"winBG"})
        EXPECT_NE(pm.FindControl(n), nullptr);
}

}  // namespace
