#pragma once

#include "images/BoundedImageLoader.h"

#include <QSemaphore>

#include <memory>

namespace rondevo::test {

// Holds every picture decoding at its pixels until released, and says when each is over: for
// the tests of what happens to a picture whose owner goes away while it is decoded.
class HeldDecoding {
public:
    HeldDecoding() {
        BoundedImageLoader::setDecodeObserver(
            [entered = entered_, proceed = proceed_,
             finished = finished_](BoundedImageLoader::DecodeStep step) {
                if (step == BoundedImageLoader::DecodeStep::Pixels) {
                    entered->release();
                    proceed->acquire();
                } else if (step == BoundedImageLoader::DecodeStep::Finished) {
                    finished->release();
                }
            });
    }
    ~HeldDecoding() {
        proceed_->release(1000);
        BoundedImageLoader::setDecodeObserver({});
    }
    HeldDecoding(const HeldDecoding&) = delete;
    HeldDecoding& operator=(const HeldDecoding&) = delete;

    // How many decodings reached their pixels, and how many are over.
    int entered() const { return entered_->available(); }
    void release() { proceed_->release(); }
    int finished() const { return finished_->available(); }

private:
    std::shared_ptr<QSemaphore> entered_ = std::make_shared<QSemaphore>();
    std::shared_ptr<QSemaphore> proceed_ = std::make_shared<QSemaphore>();
    std::shared_ptr<QSemaphore> finished_ = std::make_shared<QSemaphore>();
};

} // namespace rondevo::test
