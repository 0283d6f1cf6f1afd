// Listener interfaces of start-up and of the content manager. Implementers are components, so
// the manager and the download screen hold them by weak handle.
#pragma once

#include <string>

class BundlesInitEvents {
public:
    virtual ~BundlesInitEvents() = default;
    virtual void onFirstRequestFailed(int attempt) = 0;  // attempt counts from 0
    virtual void onFirstRequestGaveUp() = 0;
    virtual void onFirstRequestOk(int remainingToDownloadOrUpdate) = 0;
    virtual void onEverythingReady() = 0;
    virtual void onDownloadProgress(int whichDone, int totalDownloads, std::string currentTargetName) = 0;
};

class IMapDownloadedListener {
public:
    virtual ~IMapDownloadedListener() = default;
    virtual void onDownloadSuccess() = 0;
    virtual void onDownloadError() = 0;
    virtual void onDownloadProgress(int whichDone, int totalDownloads, std::string currentTargetName) = 0;
};
