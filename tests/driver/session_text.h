#pragma once

#include <map>
#include <string>

// The texts genota9 prints in a session, built from their parts so that a
// test names only what it changes.

inline const std::string LOAD_QUESTION = "Input from a file ? (y/n) ";
inline const std::string FILE_NAME_PROMPT = "\n\tFilename :";
inline const std::string HEADING = "\n\nAnswer '@' to any question to exit program\n\n";
inline const std::string SAVE_QUESTION = "\n\nSave settings to file ? (y/n) ";
inline const std::string RESTART = "\nPRESS ANY KEY TO RESTART";

// Key name to prompt default, for the keys that differ from the built-in ones.
using Defaults = std::map<std::string, int>;

// The prompts of one dialogue with these defaults, sub-prompts on their
// conditions, as printed when every answer keeps its default.
std::string dialogueText(const Defaults& changed = {});

// One prompt alone, with its default.
std::string promptText(const std::string& key, const Defaults& changed = {});

// Enough empty answer lines for a dialogue of these defaults.
std::string emptyAnswers(const Defaults& changed = {});

// The summary, with the name of a save that failed (as shown) when not empty.
std::string endOfRun(bool aborted, long generations, const std::string& failedSave = "");
