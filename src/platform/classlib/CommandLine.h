#pragma once

class CWinApp;

// Hands the command line to the application object: argv[1] to argv[argc - 1] go into m_arguments,
// each through the lossless file-name scheme, so any file name given comes back byte for byte.
void AfxSetArguments(CWinApp& app, int argc, char** argv);
