/*
 * Fills a request from the dialog's fields and runs it through the modal seam.
 */
#include "toolkit/FileDialog.h"

#include "toolkit/Modal.h"

bool TFileDialog::Execute()
{
    FileDialogRequest request;
    request.save = save_;
    request.title = Title;
    request.initial_dir = InitialDir;
    request.filter = Filter;
    request.default_ext = DefaultExt;
    request.file_name = FileName;
    // On cancel, FileName keeps its earlier value.
    if (!modal_seam().execute_file_dialog(request))
        return false;
    FileName = request.file_name;
    return true;
}
