/*
 * Error boundary that each handler runs inside.
 */
#include "toolkit/Handlers.h"

#include "toolkit/Exception.h"
#include "toolkit/Modal.h"

#include <exception>

void run_handler(const std::function<void()> &body)
{
    try {
        body();
    } catch (const Exception &error) {
        show_error_box(error.Message());
    } catch (const std::exception &error) {
        show_error_box(error.what());
    } catch (...) {
        show_error_box("");
    }
}
