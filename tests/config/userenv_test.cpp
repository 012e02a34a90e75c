/*
 * Tests CUserEnvSetting's loading and saving of the user's settings file: defaults when the file
 * is missing, how switches, numbers and texts are read and written, the exact key names and
 * sections, long texts cut to their fields, and a save that cannot be made. Each test writes its
 * file into a TempDir and calls LoadUserEnviron with that path first. SaveUserEnviron then writes
 * to the remembered m_strFilePath, so a save before any load writes nothing. Results are read back
 * through the Win32 profile calls, so the file must be in the form GetPrivateProfileStringW reads.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <iterator>
#include <map>
#include <set>
#include <string>

#include "LogCapture.h"
#include "TempDir.h"
#include "config/UserEnvSetting.h"

namespace {

// A missing file is not an error. The load answers 1, fills in the defaults and does not create
// the file. The constructor already sets the numbers but leaves every text empty until a load, and
// a null path answers 0.
TEST(UserEnv, DefaultsForAMissingFileAndAfterReset) {
    TempDir dir;
    std::wstring file = dir.path("userenv.conf");
    CUserEnvSetting env;
    EXPECT_EQ(env.m_nSize, 14);
    EXPECT_EQ(env.m_nVideoSmooth, 3);
    EXPECT_STREQ(env.m_szFontName, L"");  // Reset empties every text
    EXPECT_TRUE(env.m_strFilePath.IsEmpty());
    // LoadUserEnviron takes a non-const wide pointer, so &file[0] hands over the string's own
    // buffer.
    ASSERT_EQ(env.LoadUserEnviron(&file[0]), 1);
    EXPECT_FALSE(Exists(file));
    EXPECT_STREQ(env.m_szAutoReply, L"您好,我有事不在......");
    EXPECT_STREQ(env.m_szAutoWelcome, L"欢迎来到本房间,祝您玩得开心!");
    EXPECT_STREQ(env.m_szFontName, L"Times New Roman");
    EXPECT_STREQ(env.m_szVideoDevice, L"");
    EXPECT_FALSE(env.m_bMuteMic);
    EXPECT_FALSE(env.m_bShiledColorbar);
    EXPECT_EQ(env.m_nSize, 14);
    EXPECT_EQ(env.m_nVideoSmooth, 3);
    EXPECT_EQ(env.m_nTextColor, 0);
    EXPECT_EQ(env.LoadUserEnviron(nullptr), 0);
}

// With no load there is no file path, so each call answers 0 and writes nothing. The one exception
// is SaveChatForamtConfig with a null argument, which answers 1.
TEST(UserEnv, SaveBeforeLoadWritesNothing) {
    CUserEnvSetting env;
    env.m_bMuteMic = true;
    EXPECT_EQ(env.SaveUserEnviron(), 0);
    EXPECT_EQ(env.ReadUserText(nullptr), 0);
    EXPECT_EQ(env.SaveUserText(nullptr), 0);
    EXPECT_EQ(env.ReadChatForamtConfig(nullptr), 0);
    EXPECT_EQ(env.SaveChatForamtConfig(nullptr), 1);
}

// Any non-zero value reads as on, negatives included (MuteMic=2, mutevideo=-1). Key names match
// without regard to case (mutevideo, size). TextColor=0xFF is read as 255, and an empty value that
// is present stays empty instead of taking the default.
TEST(UserEnv, ReadsSwitchesAsNonZeroAndWritesThemAsOne) {
    TempDir dir;
    std::wstring file = dir.path("userenv.conf");
    ASSERT_TRUE(WriteBytes(file,
                           "[AV]\r\nMuteMic=2\r\nmutevideo=-1\r\n"
                           "[ROOMSETTING]\r\nShiledColorbar=1\r\nsize=9\r\nBold=7\r\n"
                           "TextColor=0xFF\r\nvideosmooth=1\r\n"
                           "[STRING]\r\nAutoReply=\r\nVideoDevice=cam0\r\n"));
    CUserEnvSetting env;
    ASSERT_EQ(env.LoadUserEnviron(&file[0]), 1);
    EXPECT_TRUE(env.m_bMuteMic);
    EXPECT_TRUE(env.m_bMuteVideo);
    EXPECT_FALSE(env.m_bMuteSpeak);
    EXPECT_TRUE(env.m_bShiledColorbar);
    EXPECT_TRUE(env.m_bBold);
    EXPECT_EQ(env.m_nSize, 9);
    EXPECT_EQ(env.m_nTextColor, 255);
    EXPECT_EQ(env.m_nVideoSmooth, 1);
    EXPECT_STREQ(env.m_szAutoReply, L"");  // present, though empty
    EXPECT_STREQ(env.m_szVideoDevice, L"cam0");
    EXPECT_STREQ(env.m_szFontName, L"Times New Roman");

    // The save goes back to the file just loaded and writes each switch as "1" and the colour in
    // decimal.
    ASSERT_EQ(env.SaveUserEnviron(), 1);
    wchar_t text[8];
    GetPrivateProfileStringW(L"AV", L"MuteMic", L"", text, 8, file.c_str());
    EXPECT_STREQ(text, L"1");
    GetPrivateProfileStringW(L"ROOMSETTING", L"Bold", L"", text, 8, file.c_str());
    EXPECT_STREQ(text, L"1");
    GetPrivateProfileStringW(L"ROOMSETTING", L"TextColor", L"", text, 8, file.c_str());
    EXPECT_STREQ(text, L"255");
    // Only the one file is left in the folder, so the save leaves no side file behind.
    EXPECT_EQ(dir.entries(), std::vector<std::string>{"userenv.conf"});
}

// Every key as the file names it, in its section. Existing users' files carry these
// names, so a misspelt key or a wrong section must show.
struct SwitchKey {
    const char* section;
    const char* key;
    // Pointer to the bool member, so one table row drives both the line written to the file and
    // the member checked after the load.
    bool CUserEnvSetting::*member;
};
// The order matters: on() alternates along this table by index, so neighbouring keys always get
// opposite values within a phase.
const SwitchKey kSwitchKeys[] = {
    {"AV", "MuteMic", &CUserEnvSetting::m_bMuteMic},
    {"AV", "MuteSpeak", &CUserEnvSetting::m_bMuteSpeak},
    {"AV", "MuteVideo", &CUserEnvSetting::m_bMuteVideo},
    {"AV", "LocalPreview", &CUserEnvSetting::m_bLocalPreview},
    {"AV", "InitVideoCap", &CUserEnvSetting::m_bInitVideoCap},
    {"AV", "InitAudioCap", &CUserEnvSetting::m_bInitAudioCap},
    {"ROOMSETTING", "Anonymity", &CUserEnvSetting::m_bAnonymity},
    {"ROOMSETTING", "AutoReplay", &CUserEnvSetting::m_bAutoReplay},
    {"ROOMSETTING", "AutoWellcome", &CUserEnvSetting::m_bAutoWellcome},
    {"ROOMSETTING", "MassChatWndAutoScroll", &CUserEnvSetting::m_bMassChatWndAutoScroll},
    {"ROOMSETTING", "SelfChatWndAutoScroll", &CUserEnvSetting::m_bSelfChatWndAutoScroll},
    {"ROOMSETTING", "SmallSpeabkerAutoScroll", &CUserEnvSetting::m_bSmallSpeabkerAutoScroll},
    {"ROOMSETTING", "ShiledPublicChat", &CUserEnvSetting::m_bShiledPublicChat},
    {"ROOMSETTING", "ShiledPrivateChat", &CUserEnvSetting::m_bShiledPrivateChat},
    {"ROOMSETTING", "ShiledTmpUserChat", &CUserEnvSetting::m_bShiledTmpUserChat},
    {"ROOMSETTING", "ShiledInoutMsg", &CUserEnvSetting::m_bShiledInoutMsg},
    {"ROOMSETTING", "ShiledGiftOnSmallSpeaker", &CUserEnvSetting::m_bShiledGiftOnSmallSpeaker},
    {"ROOMSETTING", "ShiledGiftShow", &CUserEnvSetting::m_bShiledGiftShow},
    {"ROOMSETTING", "ShiledGiftEffect", &CUserEnvSetting::m_bShiledGiftEffect},
    {"ROOMSETTING", "ShiledGiftEffectSound", &CUserEnvSetting::m_bShiledGiftEffectSound},
    {"ROOMSETTING", "CanShiledMicTipMsg", &CUserEnvSetting::m_bCanShiledMicTipMsg},
    {"ROOMSETTING", "CanShiledSysTipMsg", &CUserEnvSetting::m_bCanShiledSysTipMsg},
    {"ROOMSETTING", "CanShiledTempPubNoticeMsg", &CUserEnvSetting::m_bCanShiledTempPubNoticeMsg},
    {"ROOMSETTING", "ForbidInviteUpMic", &CUserEnvSetting::m_bForbidInviteUpMic},
    {"ROOMSETTING", "ShiledAutoOpenVIPMic", &CUserEnvSetting::m_bShiledAutoOpenVIPMic},
    {"ROOMSETTING", "ShiledColorbar", &CUserEnvSetting::m_bShiledColorbar},
    {"ROOMSETTING", "Bold", &CUserEnvSetting::m_bBold},
    {"ROOMSETTING", "Underline", &CUserEnvSetting::m_bUnderline},
    {"ROOMSETTING", "Italic", &CUserEnvSetting::m_bItalic},
};

struct ValueKey {
    const char* section;
    const char* key;
    // Renders the member as the file would hold it, numbers in decimal and texts as they stand, so
    // loaded and saved values compare as text.
    std::wstring (*get)(const CUserEnvSetting&);
};
// The numbers first, so that the test's file keeps one ROOMSETTING section.
const ValueKey kValueKeys[] = {
    {"ROOMSETTING", "TextColor",
     [](const CUserEnvSetting& e) { return std::to_wstring(e.m_nTextColor); }},
    {"ROOMSETTING", "size", [](const CUserEnvSetting& e) { return std::to_wstring(e.m_nSize); }},
    {"ROOMSETTING", "videosmooth",
     [](const CUserEnvSetting& e) { return std::to_wstring(e.m_nVideoSmooth); }},
    {"STRING", "AutoReply", [](const CUserEnvSetting& e) { return std::wstring(e.m_szAutoReply); }},
    {"STRING", "AutoWelcome",
     [](const CUserEnvSetting& e) { return std::wstring(e.m_szAutoWelcome); }},
    {"STRING", "VideoDevice",
     [](const CUserEnvSetting& e) { return std::wstring(e.m_szVideoDevice); }},
    {"STRING", "AudioInputDevice",
     [](const CUserEnvSetting& e) { return std::wstring(e.m_szAudioInputDevice); }},
    {"STRING", "AudioOutdevice",
     [](const CUserEnvSetting& e) { return std::wstring(e.m_szAudioOutdevice); }},
    {"STRING", "FontName", [](const CUserEnvSetting& e) { return std::wstring(e.m_szFontName); }},
};

// A value, or with a null key the section's key names, as the profile call gives them.
std::wstring profileText(const char* section, const char* key, const std::wstring& file) {
    // "(missing)" as the default tells an absent key apart from an empty value.
    wchar_t buf[2048];
    std::wstring s = winplat::Utf8ToWide(section), k = key ? winplat::Utf8ToWide(key) : L"";
    DWORD n = GetPrivateProfileStringW(s.c_str(), key ? k.c_str() : nullptr, L"(missing)", buf,
                                       2048, file.c_str());
    // The count returned gives the text's length, so a key list with its embedded '\0' separators
    // survives into the wstring.
    return std::wstring(buf, n);
}

// Splits a '\0'-separated key list and works whether or not the list ends in '\0'. Example:
// L"a\0b\0" gives {a, b} with no empty name, and L"a\0b" gives the same.
std::set<std::wstring> names(const std::wstring& list) {
    std::set<std::wstring> out;
    for (size_t at = 0; at < list.size();) {
        size_t end = list.find(L'\0', at);
        if (end == std::wstring::npos) end = list.size();
        out.insert(list.substr(at, end - at));
        at = end + 1;
    }
    return out;
}

TEST(UserEnv, EveryKeyLoadsAndSavesUnderItsNameAndSection) {
    // Two phases with opposite switches: every switch is once on, so a key the code
    // spells otherwise cannot pass by loading the default.
    for (int phase = 0; phase < 2; ++phase) {
        SCOPED_TRACE(phase);
        TempDir dir;
        std::wstring file = dir.path("userenv.conf"), fresh = dir.path("fresh.conf");
        // Phase 0 turns on the even table indices, phase 1 the odd ones.
        auto on = [&](size_t i) { return (i + static_cast<size_t>(phase)) % 2 == 0; };
        // Texts carry a non-ASCII character, the key and the phase, so each is distinct and must
        // survive the code page. Numbers are key length × 7 + phase: TextColor (9 letters) gives
        // 63 in phase 0 and 64 in phase 1, and size gives 28 or 29.
        auto value = [&](const ValueKey& k) {
            if (std::strcmp(k.section, "STRING") == 0)
                return L"值" + winplat::Utf8ToWide(k.key) + std::to_wstring(phase);
            return std::to_wstring(std::strlen(k.key) * 7 + static_cast<size_t>(phase));
        };
        std::wstring text;
        std::string section;
        auto line = [&](const char* s, const char* key, const std::wstring& v) {
            // A header is written only when the section changes, and the current section is
            // updated in passing.
            if (section != s) text += L"[" + winplat::Utf8ToWide(section = s) + L"]\r\n";
            text += winplat::Utf8ToWide(key) + L"=" + v + L"\r\n";
        };
        for (size_t i = 0; i < std::size(kSwitchKeys); ++i)
            line(kSwitchKeys[i].section, kSwitchKeys[i].key, on(i) ? L"1" : L"0");
        for (const ValueKey& k : kValueKeys) line(k.section, k.key, value(k));
        // The file is stored as code-page-936 bytes, so every text only matches value() if the
        // load decodes them.
        ASSERT_TRUE(WriteBytes(file, winplat::WideToAnsi(text, 936)));

        CUserEnvSetting env;
        ASSERT_EQ(env.LoadUserEnviron(&file[0]), 1);
        for (size_t i = 0; i < std::size(kSwitchKeys); ++i)
            EXPECT_EQ(env.*kSwitchKeys[i].member, on(i)) << kSwitchKeys[i].key;
        for (const ValueKey& k : kValueKeys) EXPECT_EQ(k.get(env), value(k)) << k.key;

        // Saved into a new file: each key under its own name, spelt as above, and
        // nothing else (the network-type flag is not stored).
        env.m_nNetType = 1;
        // The save is redirected to a file that does not exist yet, so the file holds only what
        // this save writes.
        env.m_strFilePath = fresh.c_str();
        ASSERT_EQ(env.SaveUserEnviron(), 1);
        std::map<std::string, std::set<std::wstring>> keysOf;
        for (size_t i = 0; i < std::size(kSwitchKeys); ++i) {
            const SwitchKey& k = kSwitchKeys[i];
            EXPECT_EQ(profileText(k.section, k.key, fresh), on(i) ? L"1" : L"0") << k.key;
            keysOf[k.section].insert(winplat::Utf8ToWide(k.key));
        }
        for (const ValueKey& k : kValueKeys) {
            EXPECT_EQ(profileText(k.section, k.key, fresh), value(k)) << k.key;
            keysOf[k.section].insert(winplat::Utf8ToWide(k.key));
        }
        // The tables name exactly three sections, so a key saved under any other section makes
        // this fail.
        ASSERT_EQ(keysOf.size(), 3u);  // AV, ROOMSETTING, STRING
        // Reading each section's key list with a null key and comparing it as a set catches extra
        // or misspelt keys that the per-key reads alone would miss.
        for (const auto& entry : keysOf)
            EXPECT_EQ(names(profileText(entry.first.c_str(), nullptr, fresh)), entry.second)
                << entry.first;
    }
}

// Long values are cut, not refused: 100 'v' come back as 63, and 600 'r' as 511. The file uses
// bare \n line ends and is still read.
TEST(UserEnv, LongTextsAreCutToTheirFields) {
    TempDir dir;
    std::wstring file = dir.path("userenv.conf");
    ASSERT_TRUE(WriteBytes(file, "[STRING]\nVideoDevice=" + std::string(100, 'v') +
                                     "\nAutoReply=" + std::string(600, 'r') + "\n"));
    CUserEnvSetting env;
    ASSERT_EQ(env.LoadUserEnviron(&file[0]), 1);
    EXPECT_EQ(std::wstring(env.m_szVideoDevice), std::wstring(63, L'v'));
    EXPECT_EQ(std::wstring(env.m_szAutoReply), std::wstring(511, L'r'));
}

// A save that cannot be made fails, says so in the log in words a reader can read, and
// leaves what was there.
TEST(UserEnv, AFailedSaveIsLoggedAndLeavesTheFileAlone) {
    struct Case {
        const char* what;
        const char* name;
        bool folderInTheWay;
    };
    // Two ways the file cannot be written: its folder is missing, or a directory already stands at
    // its path.
    const Case cases[] = {
        {"into a missing folder", "gone\\userenv.conf", false},
        {"over a folder of that name", "userenv.conf", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        if (c.folderInTheWay) std::filesystem::create_directory(dir.nativePath(c.name));
        std::wstring file = dir.path(c.name);
        CUserEnvSetting env;
        // The load still answers 1 because the file is missing, and it sets the path that the save
        // then tries.
        ASSERT_EQ(env.LoadUserEnviron(&file[0]), 1);
        testsupport::LogCapture log;
        EXPECT_EQ(env.SaveUserEnviron(), 0);
        // The two blanks before the tag follow the log line's timestamp.
        EXPECT_NE(log.Text().find("  tag_userenv: 用户设置写入失败, 文件保持原样.\n"),
                  std::string::npos)
            << log.Text();
        // Only the folder case has something already there to keep.
        if (c.folderInTheWay) {
            EXPECT_TRUE(std::filesystem::is_directory(dir.nativePath(c.name)));
        }
    }
}

}  // namespace
