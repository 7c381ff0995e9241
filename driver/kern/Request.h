// One I/O request as it reaches a device's dispatch code: what is asked, the buffered data, and the completion.
#pragma once

#include "driver/kern/Status.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace kern {

enum class Major { Create, Close, CleanUp, Read, Write, DeviceControl, FlushBuffers, QueryInformation, Pnp, Power,
                   SystemControl };

enum class PnpMinor { None, StartDevice, StopDevice, RemoveDevice, Other };

struct Request {
    Major major = Major::Create;
    PnpMinor minor = PnpMinor::None;
    std::uint32_t ioControlCode = 0;
    // Buffered I/O: one system buffer as long as the longer of the two, holding the input on the way in and the
    // output on the way back.
    std::vector<std::uint8_t> systemBuffer;
    std::size_t inputLength = 0;
    std::size_t outputLength = 0;
    Status status = kStatusSuccess;
    std::size_t information = 0;   // bytes returned
    bool completed = false;

    Status Complete(Status s, std::size_t info = 0)
    {
        status = s;
        information = IsSuccess(s) ? info : 0;
        completed = true;
        return s;
    }
};

}  // namespace kern
