#include "Hardware.h"

#include "Displayport_api_1.h"
#include "StatusTexts.h"

uint32_t last_library_status = 0;
uint32_t last_error = 0;
uint32_t results_status = 0;
std::string status_text;

void describe_library_status()
{
    status_text = library_status_bare_text(last_library_status);
}

void describe_results_status()
{
    if (results_status & QOR_RESULT_SUCCESSFUL) {
        status_text = "Function Complete";
        return;
    }
    status_text = results_failure_phrase(results_status);
}

void describe_last_error()
{
    switch (last_error) {
    case 0:
        status_text = "QOR_SUCCESS";
        break;
    case 1:
        status_text = "Invalid Address";
        break;
    case 2:
        status_text = "Invalid Length";
        break;
    case 4:
        status_text = "Read_Results() timeout";
        break;
    case 8:
        status_text = "Defer timeout";
        break;
    case 0x80000000u:
        // The failure lies with the library when it reported one; otherwise the
        // instrument's results word tells what went wrong.
        if (last_library_status != 0)
            describe_library_status();
        else
            describe_results_status();
        break;
    default:
        status_text = "Unknown error";
        break;
    }
}
