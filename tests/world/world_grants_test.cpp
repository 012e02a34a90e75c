// Who may do what in a room, three times over: the README's table, the world's grants
// (what it checks and what it hands out at logon) and the program's checks under its
// running edition. Each standing of the table is played by every user level and room
// role the world gives that standing; any disagreement names the action and the user.
#include <algorithm>
#include <cctype>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "Grants.h"
#include "app/Kelt58UserMVDelegate.h"
#include "app/RoomActions.h"
#include "edition_cases.h"
#include "model/UserMVManager.h"
#include "session/CommKernelData.h"
#include "world_fixture.h"

namespace worldtest {
namespace {

namespace grants = testsupport::grants;
using grants::Standing;

// One (level, room role) pair that plays a column of the README table.
struct Role {
    int level;
    int role;
};

struct Column {
    const char* name;  // as the README's header names it
    Standing standing;
    std::vector<Role> users;
};

// Each column lists every level and role pair that the test expects grants::StandingOf to map to
// that standing, and ReadmeWorldAndProgramAgree asserts it.
const Column kColumns[] = {
    {"guest", Standing::Guest, {{1, 0}, {3, 0}}},
    {"registered", Standing::Registered, {{2, 0}, {2, 3}, {2, 4}}},
    {"member", Standing::Member, {{11, 0}}},
    {"manager", Standing::Manager, {{11, 3}, {11, 4}}},
    {"deputy owner", Standing::Deputy, {{11, 2}, {2, 2}}},
    {"owner", Standing::Owner, {{11, 1}, {2, 1}}},
};

// Only spaces are trimmed. An all-space or empty cell becomes "", and "  yes " becomes "yes".
std::string Trim(const std::string& s) {
    const size_t b = s.find_first_not_of(' ');
    const size_t e = s.find_last_not_of(' ');
    return b == std::string::npos ? std::string() : s.substr(b, e - b + 1);
}

// For "| a | b | " the cells are "a", "b" and a trailing "", which is dropped. The part before the
// first bar is always discarded.
std::vector<std::string> Cells(const std::string& line) {
    std::vector<std::string> cells;
    std::stringstream in(line);
    std::string cell;
    std::getline(in, cell, '|');  // before the first bar
    while (std::getline(in, cell, '|')) cells.push_back(Trim(cell));
    if (!cells.empty() && cells.back().empty()) cells.pop_back();
    return cells;
}

// The table's rows as header name -> cell.
std::vector<std::map<std::string, std::string>> ReadmeTable() {
    // If the file is missing, no header is found and the result is empty, which the count check in
    // the first test then catches.
    std::ifstream in(std::string(MIVORA_SOURCE_DIR) + "/README.md");
    std::vector<std::map<std::string, std::string>> rows;
    std::vector<std::string> header;
    std::string line;
    while (std::getline(in, line)) {
        if (header.empty()) {
            // rfind at position 0 is a prefix test, so the header line must begin exactly with
            // this text.
            if (line.rfind("| action | privilege |", 0) == 0) {
                header = Cells(line);
                std::getline(in, line);  // the separator
            }
            continue;
        }
        // The table ends at the first empty line or the first line not starting with a bar.
        if (line.empty() || line[0] != '|') break;
        const std::vector<std::string> cells = Cells(line);
        EXPECT_EQ(cells.size(), header.size()) << line;
        std::map<std::string, std::string> row;
        // A row with a wrong cell count is reported and still kept with the cells both sides have.
        for (size_t i = 0; i < std::min(cells.size(), header.size()); ++i)
            row[header[i]] = cells[i];
        rows.push_back(row);
    }
    return rows;
}

// Every run of digits becomes one number. "7 and 12 over a member" gives {7, 12}, and text without
// digits gives an empty set.
std::set<int> Numbers(const std::string& text) {
    std::set<int> out;
    for (size_t i = 0; i < text.size();) {
        if (!isdigit(static_cast<unsigned char>(text[i]))) {
            ++i;
            continue;
        }
        size_t used = 0;
        out.insert(std::stoi(text.substr(i), &used));
        i += used;
    }
    return out;
}

// "no" or the standings a two-party action may be done to.
std::set<Standing> Targets(const std::string& cell) {
    std::set<Standing> out;
    if (cell == "no") return out;
    std::stringstream in(cell);
    std::string name;
    while (std::getline(in, name, ',')) {
        const auto c = std::find_if(std::begin(kColumns), std::end(kColumns),
                                    [&](const Column& col) { return col.name == Trim(name); });
        EXPECT_NE(c, std::end(kColumns)) << "unknown standing \"" << name << "\"";
        if (c != std::end(kColumns)) out.insert(c->standing);
    }
    return out;
}

const RoomActionRule* RuleNamed(const std::string& name) {
    size_t count = 0;
    const RoomActionRule* rules = RoomActionRules(&count);
    for (size_t i = 0; i < count; ++i)
        if (name == rules[i].name) return &rules[i];
    return nullptr;
}

// Zero ids are dropped, so only real privilege ids are compared with the README.
std::set<int> PrivilegesOf(const RoomActionRule& rule) {
    std::set<int> out;
    for (short id : rule.privileges)
        if (id) out.insert(id);
    return out;
}

// The action is allowed when any of its privileges is held. For rules held by those restricted,
// holding one means being barred, so the result is inverted.
bool WorldGrants(const RoomActionRule& rule, Standing actor) {
    bool held = false;
    for (int id : PrivilegesOf(rule)) held |= grants::Holds(static_cast<short>(id), actor);
    return rule.heldByThoseRestricted ? !held : held;
}

bool WorldGrantsOver(const RoomActionRule& rule, Standing actor, Standing target) {
    bool held = false;
    for (int id : PrivilegesOf(rule))
        held |= grants::HoldsOver(static_cast<short>(id), actor, target);
    return held;
}

std::string Who(const Role& r) {
    return "level " + std::to_string(r.level) + " role " + std::to_string(r.role);
}

// The README row count, the rule count, RuleOf and the action names must all match one to one.
TEST(RoomGrants, EveryActionHasOneRuleAndOneReadmeRow) {
    const auto rows = ReadmeTable();
    size_t count = 0;
    const RoomActionRule* rules = RoomActionRules(&count);
    ASSERT_EQ(rows.size(), count) << "README rows against the program's rules";
    for (size_t i = 0; i < count; ++i) {
        SCOPED_TRACE(rules[i].name);
        EXPECT_EQ(&RuleOf(rules[i].action), &rules[i]) << "one rule per action";
        EXPECT_EQ(std::count_if(rows.begin(), rows.end(),
                                [&](const auto& row) { return row.at("action") == rules[i].name; }),
                  1);
    }
    // Every action up to the last has its own rule: none falls through to the first.
    for (int a = 0; a <= static_cast<int>(RoomAction::SeeUserIp); ++a)
        EXPECT_EQ(RuleOf(static_cast<RoomAction>(a)).action, static_cast<RoomAction>(a)) << a;
}

TEST(RoomGrants, ReadmeWorldAndProgramAgree) {
    // The delegate is cleared at the end because `edition` is declared after `rights` and so is
    // destroyed before it.
    CUserMVManager rights;
    CKelt58UserMVDelegate edition;
    rights.SetDelegate(&edition);
    edition_test::Users users;
    for (const auto& row : ReadmeTable()) {
        const std::string action = row.at("action");
        SCOPED_TRACE(action);
        const RoomActionRule* rule = RuleNamed(action);
        ASSERT_NE(rule, nullptr) << "no rule of the program for this README row";
        const std::string privilege = row.at("privilege");
        EXPECT_EQ(Numbers(privilege), PrivilegesOf(*rule));
        EXPECT_EQ(privilege.find("over a member") != std::string::npos, rule->overTarget);
        EXPECT_EQ(privilege.find("held by those limited") != std::string::npos,
                  rule->heldByThoseRestricted);
        for (const Column& column : kColumns) {
            const std::string cell = row.at(column.name);
            for (const Role& a : column.users) {
                SCOPED_TRACE(std::string(column.name) + ", " + Who(a));
                ASSERT_EQ(grants::StandingOf(a.level, a.role), column.standing);
                CUserObj* actor = users.Make(a.level, a.role);
                // A one-party action needs a "yes" or "no" cell. A two-party cell names the target
                // standings, and every target user of every column is then checked.
                if (!rule->overTarget) {
                    ASSERT_TRUE(cell == "yes" || cell == "no") << cell;
                    EXPECT_EQ(WorldGrants(*rule, column.standing), cell == "yes") << "the world";
                    EXPECT_EQ(MayDo(&rights, rule->action, actor), cell == "yes") << "the program";
                    continue;
                }
                const std::set<Standing> targets = Targets(cell);
                for (const Column& of : kColumns) {
                    const bool expected = targets.count(of.standing) != 0;
                    EXPECT_EQ(WorldGrantsOver(*rule, column.standing, of.standing), expected)
                        << "the world, over a " << of.name;
                    for (const Role& t : of.users) {
                        CUserObj* target = users.Make(t.level, t.role);
                        EXPECT_EQ(MayDo(&rights, rule->action, actor, target), expected)
                            << "the program, over a " << of.name << " of " << Who(t);
                    }
                }
            }
        }
    }
    rights.SetDelegate(nullptr);
}

// What the world hands out at logon, taken by the kernel and made the manager's own
// table, answers as the world's grants do, in every room role the user may hold.
TEST_F(WorldTest, LogonPrivilegesAnswerAsTheWorldGrants) {
    // The privilege ids of all rules are split by whether their rule acts over a target.
    std::set<int> oneParty, twoParty;
    size_t count = 0;
    const RoomActionRule* rules = RoomActionRules(&count);
    for (size_t i = 0; i < count; ++i)
        for (int id : PrivilegesOf(rules[i]))
            (rules[i].overTarget ? twoParty : oneParty).insert(id);

    const struct {
        int userId;
        const char* password;
    } accounts[] = {{0, ""}, {LocalWorld::kUserId, "222222"}, {LocalWorld::kMemberId, "111111"}};
    CUserMVManager& rights = *d->m_pUserMVManager;
    for (const auto& account : accounts) {
        SCOPED_TRACE("account " + std::to_string(account.userId));
        ASSERT_TRUE(KernelLogon(account.userId, account.password));
        const int level = d->GetLocalUser()->levels[0];
        // The list came in as the server's table; made active, the manager answers from
        // it alone.
        rights.SetDelegate(nullptr);
        rights.SwapData();
        edition_test::Users users;
        std::vector<int> roles = {0};
        // Below the registered level only role 0 is checked; at or above it, roles 0 to 4 are.
        if (level >= grants::kRegisteredLevel) roles = {0, 1, 2, 3, 4};
        for (int role : roles) {
            SCOPED_TRACE(Who({level, role}));
            const Standing standing = grants::StandingOf(level, role);
            CUserObj* me = users.Make(level, role);
            for (int id : oneParty)
                EXPECT_EQ(rights.CheckPrivilege(static_cast<short>(id), me),
                          grants::Holds(static_cast<short>(id), standing))
                    << "privilege " << id;
            for (const Column& of : kColumns)
                for (const Role& t : of.users) {
                    CUserObj* target = users.Make(t.level, t.role);
                    for (int id : twoParty)
                        EXPECT_EQ(rights.CheckPrivilege(static_cast<short>(id), me, target),
                                  grants::HoldsOver(static_cast<short>(id), standing, of.standing))
                            << "privilege " << id << " over " << Who(t);
                }
        }
        // The table and the model are emptied so the next account's logon starts from nothing.
        rights.ClearData();
        kerneltest::EmptyModel(d);
    }
}

}  // namespace
}  // namespace worldtest
