#pragma once
// Open and save file dialogs. Execute() asks through the modal seam and returns false on
// cancel; on true FileName holds the chosen file.
#include <string>

class TFileDialog
{
public:
    explicit TFileDialog(bool save) : save_(save) {}

    bool Execute();

    std::string InitialDir;
    std::string FileName;
    std::string Filter;     // "description|pattern|description|pattern"
    std::string DefaultExt; // with its leading dot
    std::string Title;

private:
    bool save_;
};

class TOpenDialog : public TFileDialog
{
public:
    TOpenDialog() : TFileDialog(false) {}
};

class TSaveDialog : public TFileDialog
{
public:
    TSaveDialog() : TFileDialog(true) {}
};
