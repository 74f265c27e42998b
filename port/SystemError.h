#pragma once

#include <QString>

// A system error code as the operator reads it, in Russian: the causes of a port or a serial
// server that does not open. A code without a text of its own gives the system's with its
// number.
QString ErrnoText(int error);
// The same for a failed host name lookup (getaddrinfo's code).
QString LookupErrorText(int error);
