#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/console.h"

// Console input from a byte string, as the terminal program takes it from a
// pipe: a key is one byte, a line ends at LF with a CR before it dropped, and
// output goes nowhere.
struct ByteConsole : LineConsole {
    explicit ByteConsole(std::string_view input) : input_(input) {}

    void write(std::string_view) override {}

    int readKey(bool) override
    {
        if (at_ >= input_.size())
            return END_OF_INPUT;
        return static_cast<unsigned char>(input_[at_++]);
    }

    bool keyReady() override { return at_ < input_.size(); }

protected:
    bool fetchLine(std::string& line) override
    {
        if (at_ >= input_.size())
            return false;
        std::size_t end = input_.find('\n', at_);
        std::size_t next = end == std::string_view::npos ? input_.size() : end + 1;
        if (end == std::string_view::npos)
            end = input_.size();
        line.assign(input_.substr(at_, end - at_));
        if (end < input_.size() && !line.empty() && line.back() == '\r')
            line.pop_back();
        at_ = next;
        return true;
    }

private:
    std::string_view input_;
    std::size_t at_ = 0;
};
