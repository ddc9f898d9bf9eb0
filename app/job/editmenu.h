// The Edit menu's vocabulary: template actions, group actions, the table of
// entries by record code, the record kinds of the multi-site contents dialog,
// and a widget-free plan of one EDF's entries that the controller turns into
// menu items and tree nodes.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace job {

struct TemplateDef {
    const char* name;     // "AEdit_Flag"
    int item;             // text-table item (section 10, form 1); 0: fixed caption
    const char* caption;  // built-in caption
    bool visible;         // invisible templates stay out of the menu, not the tree
};

struct GroupDef {
    const char* name;  // "AEdit_Key"
    int item;
    const char* caption;
};

enum class MenuSep { None, InGroup, AtParent };

struct MenuRow {
    int code;                             // record code
    int param;                            // model parameter that must read 1 (0: none)
    std::vector<const char*> templates;   // entries, in order
    const char* group;                    // group action, nullptr for the top level
    MenuSep sep;                          // separator added after the entries
};

struct ContentKind {
    int code;
    const char* templ;      // template or group action lending the caption
    const char* companion;  // appended to the four-digit code
};

const std::vector<TemplateDef>& TemplateDefs();
const std::vector<GroupDef>& GroupDefs();
const std::vector<MenuRow>& MenuRows();
const std::vector<ContentKind>& ContentKinds();
const TemplateDef* FindTemplateDef(std::string_view name);
const GroupDef* FindGroupDef(std::string_view name);

// Drops every '&' followed by a character other than '&'; keeps the rest
// (so "&&" becomes "&") and always the last character.
std::string StripAccelerators(std::string_view caption);

// A model parameter's text read as an integer (default 0) equals 1:
// "1" and "01" do, "1.0", "" and " 1x" do not.
bool ParamIsOne(const std::string& text);

// "%4.4d" of every descriptor code in table order, leaving out the codes
// kept per register.
std::vector<std::string> MenuCodes(const std::vector<int>& descriptorCodes,
                                   const std::vector<std::string>& perEcrContents);

// One node of the planned menu of an EDF.
struct MenuNode {
    enum Kind { Entry, Group, Separator } kind;
    std::string name;  // template (Entry) or group action (Group)
    std::vector<MenuNode> children;  // a group's entries and separators
};

// The entries of one EDF for the given codes, in menu order; paraText gives
// the model parameter texts for the row conditions.
std::vector<MenuNode> PlanEditMenu(const std::vector<std::string>& codes,
                                   const std::function<std::string(int)>& paraText);

}  // namespace job
