// A print helper that plays the part its test gives it, step by step, for
// the program's side of the print helper protocol to be tried against. The
// steps come in SKARVEL_STAND_IN_SCRIPT, separated by ';':
//
//   say:<text>     writes the line <text> to the program
//   read           reads what the program sends, up to the end of its input,
//                  and keeps it in the file SKARVEL_STAND_IN_RECEIVED names
//   sleep:<ms>     waits
//   hang           waits for good
//   flood          writes to the program without end, and no line break
//   stderr:<n>     writes n bytes to its error output
//   crash          ends abnormally
//   exit:<code>    ends with the code
//
// Its process id goes into the file SKARVEL_STAND_IN_PID names, so that the
// test can tell whether it still runs. The helper ends with 0 after its last
// step.

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <thread>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <process.h>
#define getpid _getpid
#else
#include <unistd.h>
#endif

namespace {

const char* Variable(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

void Write(std::FILE* stream, std::string_view text) {
    std::fwrite(text.data(), 1, text.size(), stream);
    std::fflush(stream);
}

void Receive() {
    std::string received;
    char buffer[4096];
    for (std::size_t got = 0; (got = std::fread(buffer, 1, sizeof buffer, stdin)) > 0;)
        received.append(buffer, got);
    if (const std::string path = Variable("SKARVEL_STAND_IN_RECEIVED"); !path.empty())
        std::ofstream(path, std::ios::binary) << received;
}

void Flood() {
    const std::string block(4096, 'x');
    // Ends when the program closes the pipe or ends the helper.
    while (std::fwrite(block.data(), 1, block.size(), stdout) == block.size())
        std::fflush(stdout);
}

int Play(std::string_view step) {
    const std::size_t colon = step.find(':');
    const std::string_view name = step.substr(0, colon);
    const std::string argument(colon == std::string_view::npos ? std::string_view()
                                                               : step.substr(colon + 1));
    if (name == "say") {
        Write(stdout, argument + '\n');
    } else if (name == "read") {
        Receive();
    } else if (name == "sleep") {
        std::this_thread::sleep_for(std::chrono::milliseconds(std::atoi(argument.c_str())));
    } else if (name == "hang") {
        for (;;)
            std::this_thread::sleep_for(std::chrono::hours(1));
    } else if (name == "flood") {
        Flood();
    } else if (name == "stderr") {
        Write(stderr, std::string(static_cast<std::size_t>(std::atoi(argument.c_str())), 'e'));
    } else if (name == "crash") {
        std::abort();
    } else if (name == "exit") {
        return std::atoi(argument.c_str());
    } else {
        Write(stderr, "stand-in helper: no step " + std::string(name) + '\n');
        return 3;
    }
    return -1;
}

} // namespace

int main() {
#ifdef _WIN32
    _setmode(_fileno(stdin), _O_BINARY);
    _setmode(_fileno(stdout), _O_BINARY);
#endif
    if (const std::string path = Variable("SKARVEL_STAND_IN_PID"); !path.empty())
        std::ofstream(path) << getpid() << '\n';
    std::string_view script = Variable("SKARVEL_STAND_IN_SCRIPT");
    while (!script.empty()) {
        const std::size_t end = script.find(';');
        if (const int code = Play(script.substr(0, end)); code >= 0)
            return code;
        script = end == std::string_view::npos ? std::string_view() : script.substr(end + 1);
    }
    return 0;
}
