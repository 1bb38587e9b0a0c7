/*
 * Drives one render call and manages render observers. DoRender checks the host's arguments,
 * points the output bus at the host's buffers, runs pre-render observers, renders through
 * RenderBus and Render, copies results that ended up elsewhere back to the host, then runs
 * post-render observers. Observers live in a fixed array of slots. Adding and removing them
 * happens under a mutex, while the render thread reads the slots through atomics without locking.
 */
#include <syslog.h>

#include <cstring>

#include "sdk/audiounit/base/AUBase.h"

OSStatus AUBase::AddRenderNotification(AURenderCallback inProc, void* inRefCon) {
    if (inProc == nullptr) return kAudio_ParamError;
    std::lock_guard<std::mutex> guard(mRenderNotificationLock);
    // Registering the same function and refCon again succeeds without taking a second slot.
    for (RenderNotification& slot : mRenderNotifications) {
        if (slot.proc.load() == inProc && slot.refCon.load() == inRefCon) return noErr;
    }
    for (RenderNotification& slot : mRenderNotifications) {
        if (slot.proc.load() == nullptr) {
            // The refCon is stored before the function with release ordering, so a render thread
            // that sees the function through its acquire load also sees the matching refCon.
            slot.refCon.store(inRefCon);
            slot.proc.store(inProc, std::memory_order_release);
            return noErr;
        }
    }
    // When every slot is taken the add fails.
    return kAudio_MemFullError;
}

OSStatus AUBase::RemoveRenderNotification(AURenderCallback inProc, void* inRefCon) {
    std::lock_guard<std::mutex> guard(mRenderNotificationLock);
    for (RenderNotification& slot : mRenderNotifications) {
        // Clears every matching slot and answers noErr even when nothing matched; only the
        // function is cleared, which is enough because empty slots are recognized by a null
        // function.
        if (slot.proc.load() == inProc && slot.refCon.load() == inRefCon) slot.proc.store(nullptr);
    }
    return noErr;
}

void AUBase::RunRenderNotifications(AudioUnitRenderActionFlags flags, const AudioTimeStamp& timeStamp,
                                    UInt32 bus, UInt32 frames, AudioBufferList* data) {
    // Runs without the lock, skipping slots whose function is null.
    for (RenderNotification& slot : mRenderNotifications) {
        const AURenderCallback proc = slot.proc.load(std::memory_order_acquire);
        if (proc == nullptr) continue;
        // Each observer gets its own copy of the flags, so one observer cannot change what the
        // next one sees.
        AudioUnitRenderActionFlags slotFlags = flags;
        proc(slot.refCon.load(), &slotFlags, &timeStamp, bus, frames, data);
    }
}

OSStatus AUBase::DoRender(AudioUnitRenderActionFlags* ioActionFlags, const AudioTimeStamp* inTimeStamp,
                          UInt32 inBusNumber, UInt32 inNumberFrames, AudioBufferList* ioData) {
    if (ioActionFlags == nullptr || inTimeStamp == nullptr || ioData == nullptr) return kAudio_ParamError;
    // Blocks larger than the slice limit are logged and refused, because the owned buffers are
    // sized for at most that many frames.
    if (inNumberFrames > mMaxFramesPerSlice) {
        syslog(LOG_ERR, "kAudioUnitErr_TooManyFramesToProcess : inFramesToProcess=%u, mMaxFramesPerSlice=%u",
               static_cast<unsigned>(inNumberFrames), static_cast<unsigned>(mMaxFramesPerSlice));
        return kAudioUnitErr_TooManyFramesToProcess;
    }
    if (!mInitialized) return kAudioUnitErr_Uninitialized;
    AUOutputElement* output = GetOutput(inBusNumber);
    if (output == nullptr) return kAudioUnitErr_InvalidElement;
    // The bus needs its own buffers so that host buffers given as null can borrow them.
    if (!output->IsBufferAllocated()) return kAudioUnitErr_Uninitialized;

    // The host's list must match the bus; its buffers, where given, must hold the block.
    const UInt32 buffers = output->NumberBuffers();
    if (ioData->mNumberBuffers != buffers) return kAudio_ParamError;
    // Computed in 64 bits to avoid overflow; e.g. 512 frames of 8-byte frames give 4096 bytes.
    const UInt64 bytes = static_cast<UInt64>(inNumberFrames) * output->GetStreamFormat().mBytesPerFrame;
    UInt64 hostGaveNoBuffer = 0; // one bit per buffer (at most kMaxChannelsPerElement)
    // Resets the bus list to its owned memory, so slot i of the owned list is available for host
    // buffer i.
    AudioBufferList& own = output->PrepareBuffer(inNumberFrames);
    for (UInt32 i = 0; i < buffers; ++i) {
        AudioBuffer& buffer = ioData->mBuffers[i];
        if (buffer.mData == nullptr) {
            hostGaveNoBuffer |= 1ULL << i;
            // A null host buffer borrows the bus's own buffer, and the bit records that the host
            // gave none.
            buffer.mData = own.mBuffers[i].mData;
        } else if (buffer.mDataByteSize < bytes) {
            return kAudio_ParamError;
        }
        // Every buffer is resized to exactly the block, including host buffers that were larger.
        buffer.mDataByteSize = static_cast<UInt32>(bytes);
    }
    // The unit renders straight into the host's buffers.
    const OSStatus listStatus = output->SetBufferList(*ioData);
    if (listStatus != noErr) return listStatus;

    // Pre-render observers see the host's list before the unit writes into it.
    RunRenderNotifications(*ioActionFlags | kAudioUnitRenderAction_PreRender, *inTimeStamp, inBusNumber,
                           inNumberFrames, ioData);
    const OSStatus status = RenderBus(*ioActionFlags, *inTimeStamp, inBusNumber, inNumberFrames);

    if (status == noErr) {
        // Where the unit left its output elsewhere (in place, in the input's buffers) the host
        // gets that data: its own buffers are filled, missing ones point there.
        AudioBufferList& rendered = output->GetBufferList();
        // Render may have repointed the bus list, for example to the input's buffers when
        // processing in place, so the host list is reconciled with it here.
        for (UInt32 i = 0; i < buffers && i < rendered.mNumberBuffers; ++i) {
            void* data = rendered.mBuffers[i].mData;
            // Buffers already rendered into the host's memory, or left null, need nothing more.
            if (data == ioData->mBuffers[i].mData || data == nullptr) continue;
            // Borrowed slots are simply repointed; host-owned buffers get the data copied, since
            // the host expects it in its own memory.
            if ((hostGaveNoBuffer >> i) & 1ULL)
                ioData->mBuffers[i].mData = data;
            else
                std::memmove(ioData->mBuffers[i].mData, data, static_cast<size_t>(bytes));
        }
    }
    AudioUnitRenderActionFlags after = *ioActionFlags | kAudioUnitRenderAction_PostRender;
    // Post-render observers still run after a failed render, with the error flag added.
    if (status != noErr) after |= kAudioUnitRenderAction_PostRenderError;
    RunRenderNotifications(after, *inTimeStamp, inBusNumber, inNumberFrames, ioData);
    return status;
}

OSStatus AUBase::RenderBus(AudioUnitRenderActionFlags& ioActionFlags, const AudioTimeStamp& inTimeStamp,
                           UInt32 inBusNumber, UInt32 inNumberFrames) {
    // The base unit has only output bus 0; units with more buses override this.
    if (inBusNumber != 0) return kAudioUnitErr_InvalidElement;
    SetLastRenderSampleTime(inTimeStamp.mSampleTime);
    return Render(ioActionFlags, inTimeStamp, inNumberFrames);
}

// The default render does nothing and reports success, leaving the buffers as they were.
OSStatus AUBase::Render(AudioUnitRenderActionFlags&, const AudioTimeStamp&, UInt32) {
    return noErr;
}
