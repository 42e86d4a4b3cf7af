#include "state/plain_name.h"

#include "platform/printable_text.h"

std::string plainNameProblem(std::string_view name)
{
    if (name.empty())
        return "is empty";
    if (name.size() > PLAIN_NAME_BYTES)
        return "is longer than " + std::to_string(PLAIN_NAME_BYTES) + " bytes";
    if (name.find_first_of("/\\") != std::string_view::npos)
        return "holds a / or \\";
    // "." and ".." start with a dot too, and a hidden file is no run's output
    if (name[0] == '.')
        return "starts with a dot";
    if (!printsAsItself(name))
        return "holds a control byte or bytes that are not UTF-8 text";
    return "";
}
