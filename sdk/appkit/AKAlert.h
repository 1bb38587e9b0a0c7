#pragma once

// Receives the texts of an informational alert. Called on the caller's thread.
using AKMessageSink = void (*)(void* context, const char* title, const char* text);

// Installs the sink and its context; a null sink restores the default (standard error,
// "title: text" on one line).
void AKSetMessageSink(AKMessageSink sink, void* context);

// A modal informational alert: the title as message text, the text as informative text.
// False when either text is missing.
bool NSAlertRunInformational(const char* title, const char* text);
