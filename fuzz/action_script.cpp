/*
 * Turns fuzzer input bytes into the Actions the fuzzer replays. ReadScript takes one opcode byte
 * at a time from a forward-only Reader, then reads one code byte or two texts as the opcode needs.
 */
#include "fuzz/action_script.h"

namespace fuzz {
namespace {

class Reader {
public:
    explicit Reader(std::span<const std::uint8_t> data)
        : data_(data) {}

    [[nodiscard]] bool AtEnd() const { return position_ >= data_.size(); }

    // There is no bounds check here; every caller tests AtEnd first.
    char Next() { return static_cast<char>(data_[position_++]); }

    // Bytes up to the next unescaped newline (which is consumed) or the end.
    std::string Text() {
        std::string text;
        while (!AtEnd()) {
            const char c = Next();
            if (c == '\n')
                break;
            // A backslash as the very last byte has nothing to escape and is kept as it is.
            if (c == '\\' && !AtEnd())
                text += Next();
            else
                text += c;
        }
        return text;
    }

private:
    std::span<const std::uint8_t> data_;
    std::size_t position_ = 0;
};

} // namespace

std::vector<Action> ReadScript(std::span<const std::uint8_t> data) {
    std::vector<Action> script;
    Reader reader(data);
    while (!reader.AtEnd()) {
        const char op = reader.Next();
        Action action;
        if (op == 'D' || op == 'S' || op == 'L') {
            // A unit or locale opcode as the last byte has no code byte, so it is dropped and the
            // script ends.
            if (reader.AtEnd())
                break;
            action.kind = op == 'D'   ? Action::Kind::DeflectionUnit
                          : op == 'S' ? Action::Kind::DistanceUnit
                                      : Action::Kind::Locale;
            // The byte is read as unsigned, so '3' gives 3 and a byte 0xFF gives 207.
            action.unitCode = static_cast<unsigned char>(reader.Next()) - '0';
        } else if (op == 'C') {
            action.kind = Action::Kind::Calculate;
            action.deflection = reader.Text();
            // If the input ends after the first text, the distance is empty.
            action.distance = reader.Text();
        } else if (op == 'X') {
            action.kind = Action::Kind::Clear;
        } else {
            continue;
        }
        script.push_back(std::move(action));
    }
    return script;
}

} // namespace fuzz
