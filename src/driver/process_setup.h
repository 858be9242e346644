// Readies the process's descriptors and signals before anything is opened.
#pragma once

namespace orvcat {

// Readies the process before anything else is opened: each of descriptors 0, 1 and 2 that is
// closed is opened on /dev/null, so no file the program opens later can take its place (a
// catalog on descriptor 1 would receive the messages); and SIGXFSZ is ignored, so a file-size
// limit makes the catalog write fail (and the catalog be cut back) instead of ending the
// program in the middle of it. False: a closed descriptor could not be filled (no /dev/null
// to open), and the run must end before it creates anything.
bool SetUpProcess();

}  // namespace orvcat
