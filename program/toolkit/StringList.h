#pragma once
// An ordered list of 8-bit text lines that loads from and saves to a text file.
// Loading replaces the whole list: a line ends at CR LF, at a lone LF or at a lone CR,
// the line end is not part of the line, and a last line without an end still counts.
// Only a regular file (links followed) of at most 1 MiB is read; anything else (a FIFO,
// a folder, a device, a larger file) is refused before reading with the reason "Not a
// regular file" or "Larger than 1 MiB". The file is opened without blocking, so that a
// FIFO cannot stall the caller. Saving writes every line followed by CR LF to a new file
// beside the target and renames it over the target only once the whole text is written
// and synced, then syncs the folder: a failed save leaves the old file as it was, and a
// save that is done outlives a power cut. The target is the file at the end of the chain
// of links under the name, whether it exists yet or not, so the links stay; the owner
// (where the system allows) and permissions of the file it replaces carry over, and
// anything but a regular file is refused ("Not a regular file"). Neither translates the
// bytes, of the text or of the file name. A file that is refused, cannot be opened or
// cannot be written raises std::runtime_error naming the file (as Qt's dialogs show it)
// and the reason, the system's own for a failed call ("No space left on device"); the
// list is then unchanged.
#include <string>
#include <vector>

class TStringList
{
public:
    void LoadFromFile(const std::string &file_name);
    void SaveToFile(const std::string &file_name) const;

    void Add(const std::string &line) { lines_.push_back(line); }
    void Clear() { lines_.clear(); }
    int Count() const { return static_cast<int>(lines_.size()); }
    const std::string &operator[](int index) const { return lines_.at(static_cast<size_t>(index)); }
    const std::vector<std::string> &Lines() const { return lines_; }

private:
    std::vector<std::string> lines_;
};

// The line splitting rule of LoadFromFile, on text already in memory.
std::vector<std::string> split_text_lines(const std::string &text);
