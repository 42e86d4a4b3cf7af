/*
 * Starts the lab program as a child process and gathers its exit status, standard error and output
 * files for the tests. startLab forks and returns at once; the pid must then go to waitLab, which
 * reaps the child and turns its end into one number. Errors travel through a file, so the parent
 * can wait without draining a pipe. The other helpers read folders, split text and run xmllint
 * through the shell.
 */
#include "lab_process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

int startLab(const std::vector<std::string>& arguments, const std::string& errorFile, long fileSizeLimit)
{
    std::vector<std::string> words{LAB_PROGRAM};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    // argv holds bare pointers into words, so the vector must stay unchanged from here to execv.
    for (std::string& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    pid_t pid = fork();
    if (pid == 0) {
        int errors = open(errorFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        int nothing = open("/dev/null", O_RDWR);
        dup2(nothing, 0);
        dup2(nothing, 1);
        dup2(errors, 2);
        // An ignored signal stays ignored across exec; the default action lets an oversized write
        // kill the child.
        signal(SIGXFSZ, SIG_DFL);
        if (fileSizeLimit >= 0) {
            rlimit limit{static_cast<rlim_t>(fileSizeLimit), static_cast<rlim_t>(fileSizeLimit)};
            setrlimit(RLIMIT_FSIZE, &limit);
        }
        execv(argv[0], argv.data());
        // Reached only when execv fails; _exit keeps the child from flushing stdio buffers copied
        // from the parent.
        _exit(127);
    }
    return pid;
}

int waitLab(int pid)
{
    int status = 0;
    waitpid(pid, &status, 0);
    if (WIFSIGNALED(status))
        return 128 + WTERMSIG(status);
    return WEXITSTATUS(status);
}

LabExit runLab(const std::vector<std::string>& arguments)
{
    return runLabWithFileLimit(arguments, -1);
}

LabExit runLabWithFileLimit(const std::vector<std::string>& arguments, long bytes)
{
    // The pid keeps test processes that run side by side from sharing one error file.
    std::filesystem::path errorFile = std::filesystem::path(testing::TempDir()) / ("lab-errors-" + std::to_string(getpid()));
    int status = waitLab(startLab(arguments, errorFile.string(), bytes));
    LabExit result{status, readBytes(errorFile)};
    std::filesystem::remove(errorFile);
    return result;
}

std::filesystem::path freshFolder(const std::string& name)
{
    return freshTestFolder("genota-lab-tests", name);
}

std::map<std::string, std::string> folderFiles(const std::filesystem::path& folder)
{
    std::map<std::string, std::string> files;
    if (!std::filesystem::is_directory(folder))
        return files;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        if (entry.is_regular_file())
            files[entry.path().filename().string()] = readBytes(entry.path());
    return files;
}

std::vector<std::string> textLines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line))
        lines.push_back(line);
    return lines;
}

std::string withoutSeconds(const std::string& summary)
{
    std::string out;
    // A line "a,b,0.52" becomes "a,b"; one without a comma passes whole, since rfind then gives
    // npos.
    for (const std::string& line : textLines(summary))
        out += line.substr(0, line.rfind(',')) + "\n";
    return out;
}

// The arguments go in single quotes, so they hold none themselves.
std::string xmllint(const std::vector<std::string>& arguments)
{
    std::string command = XMLLINT_PROGRAM;
    for (const std::string& argument : arguments)
        command += " '" + argument + "'";
    command += " 2>&1";
    std::string output;
    if (std::FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[256];
        while (std::fgets(buffer, sizeof buffer, pipe) != nullptr)
            output += buffer;
        // A non-zero status also covers the shell not finding the program.
        if (pclose(pipe) != 0)
            output = "xmllint failed: " + output;
    }
    while (!output.empty() && (output.back() == '\n' || output.back() == ' '))
        output.pop_back();
    return output;
}

bool haveXmllint()
{
    std::string program = XMLLINT_PROGRAM;
    return !program.empty() && program.find("NOTFOUND") == std::string::npos;
}
