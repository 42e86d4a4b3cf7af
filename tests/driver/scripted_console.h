#pragma once

#include <deque>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/console.h"

// A console for the tests: it records every byte written, feeds lines and
// keys from a script, and reports the end of input once the script runs out.
// The word and line buffering is the real one of LineConsole.
struct ScriptedConsole : LineConsole {
    std::string output;
    std::deque<std::string> lines;
    std::deque<int> keys;

    // When set, a line read after the script's lines are used up answers the
    // prompt written since the previous read: the reply of the first entry
    // whose text the prompt contains, or an empty line. A safety limit ends
    // the input should a dialogue never finish.
    bool replyByPrompt = false;
    std::vector<std::pair<std::string, std::string>> replies;

    // What was written before each line read: the prompts in order.
    std::vector<std::string> prompts;
    int linesFetched = 0;
    int keysRead = 0;
    bool lastEcho = false;

    void write(std::string_view text) override { output += text; }

    int readKey(bool echo) override
    {
        lastEcho = echo;
        if (keys.empty())
            return END_OF_INPUT;
        int key = keys.front();
        keys.pop_front();
        ++keysRead;
        if (echo)
            output += static_cast<char>(key);
        promptStart_ = output.size();
        return key;
    }

    bool keyReady() override { return !keys.empty(); }

protected:
    bool fetchLine(std::string& line) override
    {
        std::string prompt = output.substr(promptStart_);
        promptStart_ = output.size();
        prompts.push_back(prompt);
        if (!lines.empty()) {
            line = std::move(lines.front());
            lines.pop_front();
            ++linesFetched;
            return true;
        }
        if (!replyByPrompt || linesFetched >= 1000)
            return false;
        ++linesFetched;
        line.clear();
        for (const auto& [fragment, reply] : replies)
            if (prompt.find(fragment) != std::string::npos) {
                line = reply;
                break;
            }
        return true;
    }

private:
    std::size_t promptStart_ = 0;
};
