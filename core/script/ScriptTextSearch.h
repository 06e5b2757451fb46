#pragma once
// Searches in a script's text that take time linear in the text and in what is looked
// for, whatever both hold. The standard library compares the part looked for again at
// each place of the text (and looks each character up in the whole set for
// `find_first_of` and its kin): a part of half a megabyte in a text of a few megabytes
// that nearly matches everywhere held one render call for minutes, and a script's call
// is stopped only once it returns. Results are those of the std::string_view members
// of the same names; no heap call, a few kilobytes of stack.


#include <cstddef>
#include <string>
#include <string_view>

namespace scripttext {

inline constexpr std::size_t npos = std::string_view::npos;

// Asked every STEPS_BETWEEN_CHECKS steps of a search, when given: true ends the search
// at once with npos (a script's call past its time).
using Overdue = bool (*)();
inline constexpr std::size_t STEPS_BETWEEN_CHECKS = std::size_t{1} << 16;

// The first place at or after `from` where `part` starts, as `text.find(part, from)`.
std::size_t find(std::string_view text, std::string_view part, std::size_t from = 0, Overdue overdue = nullptr);
// The last place at or before `upTo` where `part` starts, as `text.rfind(part, upTo)`.
std::size_t findLast(std::string_view text, std::string_view part, std::size_t upTo = npos,
                     Overdue overdue = nullptr);
// As `find_first_of`, `find_first_not_of`, `find_last_of` and `find_last_not_of`.
std::size_t findFirstOf(std::string_view text, std::string_view set, std::size_t from = 0, Overdue overdue = nullptr);
std::size_t findFirstNotOf(std::string_view text, std::string_view set, std::size_t from = 0,
                           Overdue overdue = nullptr);
std::size_t findLastOf(std::string_view text, std::string_view set, std::size_t upTo = npos,
                       Overdue overdue = nullptr);
std::size_t findLastNotOf(std::string_view text, std::string_view set, std::size_t upTo = npos,
                          Overdue overdue = nullptr);

// For the searches of a script's call: true once the call is past its time, and then
// the script is stopped as soon as the library call returns (with the time line), so
// it never goes on with what the search did not find.
bool scriptCallOverdue();

// The string add-on's search methods as the engine calls them natively (the object
// last), each with the add-on's own result for its arguments, stopped past the call's time.
int scriptFindFirst(const std::string& part, unsigned start, const std::string& self);
int scriptFindLast(const std::string& part, int start, const std::string& self);
int scriptFindFirstOf(const std::string& set, unsigned start, const std::string& self);
int scriptFindFirstNotOf(const std::string& set, unsigned start, const std::string& self);
int scriptFindLastOf(const std::string& set, int start, const std::string& self);
int scriptFindLastNotOf(const std::string& set, int start, const std::string& self);

} // namespace scripttext
