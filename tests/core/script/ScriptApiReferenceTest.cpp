// The script API reference (docs/script-api.md) names everything a script can call:
// each type, global function, global property and funcdef the engine holds once the
// host has configured it, and each method and property of a type in that type's own
// section, with its declaration as the engine writes it (the way compiler messages
// show it). A registration added or changed without its entry fails here.

#include "tests/core/script/ScriptHostFixture.h"

#include <angelscript.h>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <sstream>

namespace {

// A declaration as compared: without spaces, which the engine and the reference set
// differently.
std::string Squeezed(std::string_view text) {
    std::string out;
    for (char c : text)
        if (c != ' ') out += c;
    return out;
}

struct Section {
    int level = 0;
    std::set<std::string> headingSpans; // the code spans of the heading
    std::set<std::string> spans;        // the code spans of the section and its subsections, squeezed
};

// The code spans (`...`) of one line.
std::vector<std::string> CodeSpans(const std::string& line) {
    std::vector<std::string> spans;
    for (size_t open = line.find('`'); open != std::string::npos;) {
        const size_t close = line.find('`', open + 1);
        if (close == std::string::npos) break;
        spans.push_back(line.substr(open + 1, close - open - 1));
        open = line.find('`', close + 1);
    }
    return spans;
}

class Reference {
public:
    explicit Reference(const std::filesystem::path& path) {
        std::istringstream text(moqtest::readFile(path));
        std::vector<size_t> open; // sections that the current line belongs to
        for (std::string line; std::getline(text, line);) {
            const size_t hashes = line.find_first_not_of('#');
            if (hashes > 0 && hashes != std::string::npos && line[hashes] == ' ') {
                const int level = static_cast<int>(hashes);
                while (!open.empty() && sections_[open.back()].level >= level) open.pop_back();
                Section section;
                section.level = level;
                for (const std::string& span : CodeSpans(line)) section.headingSpans.insert(span);
                sections_.push_back(section);
                open.push_back(sections_.size() - 1);
            }
            for (const std::string& span : CodeSpans(line)) {
                whole_.insert(Squeezed(span));
                for (size_t i : open) sections_[i].spans.insert(Squeezed(span));
            }
        }
    }

    bool Names(std::string_view declaration) const { return whole_.count(Squeezed(declaration)) > 0; }

    // The section whose heading names the type (`string`, or `array<T>` for the template).
    const Section* SectionOf(const std::string& type) const {
        for (const Section& section : sections_)
            for (const std::string& span : section.headingSpans)
                if (span == type || span.rfind(type + "<", 0) == 0) return &section;
        return nullptr;
    }

private:
    std::vector<Section> sections_;
    std::set<std::string> whole_;
};

std::filesystem::path ReferencePath() {
    return std::filesystem::path(std::getenv("MOQ_SOURCE_DIR")) / "docs" / "script-api.md";
}

} // namespace

TEST_F(ScriptHostTest, TheReferenceNamesEveryRegisteredDeclaration) {
    using namespace AngelScript;
    ASSERT_EQ(Setup("void onCreate() {}\nvoid onProcess() {}\n"), 0);
    const asIScriptEngine* engine = host.GetAudioEngine().GetEngine();
    ASSERT_NE(engine, nullptr);
    const Reference reference(ReferencePath());

    std::vector<std::string> missing;
    const auto expect = [&](bool named, const std::string& what) {
        if (!named) missing.push_back(what);
    };

    for (asUINT i = 0; i < engine->GetGlobalFunctionCount(); ++i) {
        const char* declaration = engine->GetGlobalFunctionByIndex(i)->GetDeclaration(false, false, true);
        expect(reference.Names(declaration), std::string("function: ") + declaration);
    }
    for (asUINT i = 0; i < engine->GetGlobalPropertyCount(); ++i) {
        const char* name = nullptr;
        int typeId = 0;
        engine->GetGlobalPropertyByIndex(i, &name, nullptr, &typeId);
        const std::string declaration = std::string(engine->GetTypeDeclaration(typeId)) + " " + name;
        expect(reference.Names(declaration), "global property: " + declaration);
    }
    for (asUINT i = 0; i < engine->GetFuncdefCount(); ++i) {
        const asITypeInfo* funcdef = engine->GetFuncdefByIndex(i);
        // A template's funcdef (array's `less`) is declared in the template's section.
        if (funcdef->GetParentType()) continue;
        const char* declaration = funcdef->GetFuncdefSignature()->GetDeclaration(false, false, true);
        expect(reference.Names(declaration), std::string("funcdef: ") + declaration);
    }
    for (asUINT i = 0; i < engine->GetEnumCount(); ++i)
        expect(reference.Names(engine->GetEnumByIndex(i)->GetName()),
               std::string("enum: ") + engine->GetEnumByIndex(i)->GetName());

    for (asUINT i = 0; i < engine->GetObjectTypeCount(); ++i) {
        const asITypeInfo* type = engine->GetObjectTypeByIndex(i);
        const std::string name = type->GetName();
        const Section* section = reference.SectionOf(name);
        if (!section) {
            missing.push_back("type without a section: " + name);
            continue;
        }
        const auto inSection = [&](const std::string& declaration) {
            expect(section->spans.count(Squeezed(declaration)) > 0, name + ": " + declaration);
        };
        for (asUINT m = 0; m < type->GetMethodCount(); ++m)
            inSection(type->GetMethodByIndex(m)->GetDeclaration(false, false, true));
        for (asUINT p = 0; p < type->GetPropertyCount(); ++p)
            inSection(type->GetPropertyDeclaration(p));
        for (asUINT f = 0; f < type->GetChildFuncdefCount(); ++f)
            inSection(type->GetChildFuncdef(f)->GetFuncdefSignature()->GetDeclaration(false, false, true));
    }

    std::string list;
    for (const std::string& what : missing) list += "  " + what + "\n";
    EXPECT_TRUE(missing.empty()) << ReferencePath().string() << " lacks:\n" << list;
}

// The section lookup the check above relies on: a type found by a heading that names
// it, its subsections' spans counted in it, and a later section of its level ending it.
TEST(ScriptApiReference, SectionsEndAtTheNextHeadingOfTheirLevel) {
    moqtest::TempDir dir;
    const std::filesystem::path path = dir.write("reference.md", "# API\n"
                                                                 "## `string`\n"
                                                                 "`uint length() const`\n"
                                                                 "### operators\n"
                                                                 "`string &opAssign(const string &in)`\n"
                                                                 "## `array<T>`\n"
                                                                 "`void resize(uint length)`\n");
    const Reference reference(path);
    const Section* string = reference.SectionOf("string");
    const Section* array = reference.SectionOf("array");
    ASSERT_NE(string, nullptr);
    ASSERT_NE(array, nullptr);
    EXPECT_EQ(reference.SectionOf("dictionary"), nullptr);
    EXPECT_EQ(string->spans, (std::set<std::string>{"string", "uintlength()const", "string&opAssign(conststring&in)"}));
    EXPECT_EQ(array->spans, (std::set<std::string>{"array<T>", "voidresize(uintlength)"}));
    EXPECT_TRUE(reference.Names("string& opAssign(const string&in)"));
    EXPECT_FALSE(reference.Names("void resize(uint)"));
}
