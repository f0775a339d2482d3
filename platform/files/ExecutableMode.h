// This file declares MakeExecutableForOwner, which lets a verified download be started.
#pragma once

#include <string>

// Adds execute permission for the file's owner to the regular file at path; a symbolic link is not
// followed. Call it only for a file whose signature has been verified, just before it is started:
// downloads are created without any execute permission. False, with errno set, when the file is
// not a regular file or its mode cannot be changed.
bool MakeExecutableForOwner(const std::string& path);
