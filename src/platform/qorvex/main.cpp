// Stand-in for the device maker's provisioning tool "qorvex", which is not part of this
// repository. It takes the command lines the controller passes, checks them, and reports that the
// real tool is missing, so that the dialogs that start it say honestly that nothing was changed.
//
//   qorvex 1p 2 @ NAME ADDRESS            enable control of a device
//   qorvex 6p 2 @ ADDRESS TEXT TEXT       write type and id (or id prefix and suffix)
//   qorvex 7p 2 @ ADDRESS TYPE            write the type
//   qorvex 2p 2 @ LOCAL REMOTE 0 ADDRESS  upload a file
//   qorvex 5p 2 @ ADDRESS                 restart the device
//
// Output: one line; "fail: ..." and a non-zero status. It never prints "succ".

#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

bool isDottedQuad(const std::string &text)
{
    int parts = 0;
    size_t i = 0;
    while (i <= text.size()) {
        size_t digits = 0;
        int value = 0;
        while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) {
            value = value * 10 + (text[i] - '0');
            ++digits;
            ++i;
            if (digits > 3)
                return false;
        }
        if (digits == 0 || value > 255)
            return false;
        ++parts;
        if (i == text.size())
            break;
        if (text[i] != '.')
            return false;
        ++i;
    }
    return parts == 4;
}

bool isWord(const std::string &text)
{
    if (text.empty() || text.size() > 63)
        return false;
    for (char c : text) {
        if (!std::isalnum(static_cast<unsigned char>(c)) && !std::strchr("-_.:", c))
            return false;
    }
    return true;
}

struct Verb
{
    const char *name;
    int count;        // arguments after "2 @"
    int addressIndex; // which of them is the device's address
};

const Verb kVerbs[] = {
    {"1p", 2, 1}, {"6p", 3, 0}, {"7p", 2, 0}, {"2p", 4, 3}, {"5p", 1, 0},
};

int usage(const char *why)
{
    std::printf("fail: %s (usage: qorvex 1p|2p|5p|6p|7p 2 @ ARGUMENTS...)\n", why);
    return 2;
}

} // namespace

int main(int argc, char **argv)
{
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (args.size() < 3 || args[1] != "2" || args[2] != "@")
        return usage("expected a step code, \"2\" and \"@\"");
    const Verb *verb = nullptr;
    for (const Verb &v : kVerbs) {
        if (args[0] == v.name)
            verb = &v;
    }
    if (!verb)
        return usage("unknown step code");
    if (int(args.size()) - 3 != verb->count)
        return usage("wrong number of arguments");
    for (int i = 0; i < verb->count; ++i) {
        const std::string &a = args[size_t(3 + i)];
        if (i == verb->addressIndex ? !isDottedQuad(a) : (args[0] != "2p" && !isWord(a)))
            return usage(i == verb->addressIndex ? "not an IPv4 address" : "argument not accepted");
    }
    std::printf("fail: the device maker's provisioning tool is not installed\n");
    return 1;
}
