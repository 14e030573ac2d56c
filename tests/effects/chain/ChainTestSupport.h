// Helpers of the effect chain tests: the error log in a scratch folder, XML
// from text, and the shared effect resources with the engines of this build.
#pragma once

#include <juce_core/juce_core.h>

#include <memory>
#include <string>

// The error log's text so far; clearErrorLog empties it.
std::string errorLogText();
void clearErrorLog();

// The element of an XML text (the test fails on text that does not parse).
std::unique_ptr<juce::XmlElement> parseXml(const std::string& text);

// The document text that JUCE writes for an element with its default format.
std::string documentText(const juce::XmlElement& element);
