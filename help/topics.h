#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

// The content of the help window: nine topics, the page shown before any
// topic is chosen, and the rule that turns a chosen list position into what
// the window shows. Constant data, no windows.
namespace help {

constexpr int FigureCount = 7;
constexpr int TopicCount = 9;

// What choosing a topic does to the seven figures.
struct FigureRule {
    enum class Kind { Keep, Show, HideAll };
    Kind RuleKind = Kind::Keep;
    int FigureNumber = 0; // 1 to 7, for Show only

    static constexpr FigureRule Keep() { return {Kind::Keep, 0}; }
    static constexpr FigureRule Show(int n) { return {Kind::Show, n}; }
    static constexpr FigureRule HideAll() { return {Kind::HideAll, 0}; }
};

struct HelpTopic {
    std::string_view ListEntry;
    std::string_view Title;
    std::string_view Body;
    FigureRule Rule;
};

struct HelpPage {
    std::string_view Title;
    std::string_view Body;
    std::array<bool, FigureCount> FigureShown{}; // index 0 is figure 1

    // The figure shown (1 to 7), if any.
    [[nodiscard]] std::optional<int> ShownFigure() const;

    friend bool operator==(const HelpPage&, const HelpPage&) = default;
};

extern const std::string_view HelpHeading;
extern const std::string_view HelpPrompt;

// The topic at a list position (0 to 8); nothing for any other position,
// including -1 for an empty selection.
std::optional<HelpTopic> TopicFor(std::int16_t position);

// The page of a freshly opened help window.
HelpPage InitialPage();

// The page after the user chooses a list position.
HelpPage SelectTopic(const HelpPage& page, std::int16_t position);

// The nine list entries in list order.
const std::array<std::string_view, TopicCount>& ListEntries();

} // namespace help
