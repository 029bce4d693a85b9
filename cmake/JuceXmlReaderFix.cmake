# Two faults of the framework's XML reader, which parses saved state, so that a damaged or hostile blob
# from a host could freeze it or make it read past its text. Every target of this build compiles the
# framework's core module with both mended.
#
# Edit 0: the reader hangs on a processing instruction followed by text inside an element
# (`<a><?x?>text</a>`): looking for the next child it skips the instruction, finds text, rolls back to
# before the instruction to read the text, stops at the instruction's '<' having read nothing, and
# starts again, for ever. The text reader now steps over an instruction as it already steps over a
# comment.
#
# Edit 1: a hexadecimal character reference cut off by the end of the text (`&#xa` and nothing after)
# stops at the terminating zero and then steps over it, so the next read is past the end of the
# buffer. The decimal form already stops there; the hexadecimal one now does too.
set(orvane_core_find0 [==[
                        input += closeComment + 3;
                        continue;
                    }

                    break;
                }
]==])
set(orvane_core_with0 [==[
                        input += closeComment + 3;
                        continue;
                    }

                    // A processing instruction inside text is stepped over like a comment; breaking
                    // here would send the caller back to the same place for ever.
                    if (input[1] == '?')
                    {
                        input += 2;
                        auto closeInstruction = input.indexOf (CharPointer_ASCII ("?>"));

                        if (closeInstruction < 0)
                        {
                            setLastError ("unterminated processing instruction", false);
                            outOfData = true;
                            return;
                        }

                        input += closeInstruction + 2;
                        continue;
                    }

                    break;
                }
]==])

set(orvane_core_find1 [==[
                charCode = (charCode << 4) | hexValue;
                ++input;
            }

            ++input;
        }
]==])
set(orvane_core_with1 [==[
                charCode = (charCode << 4) | hexValue;
                ++input;
            }

            // Stopped by the end of the text, the reader stays on it instead of stepping past it.
            if (! input.isEmpty())
                ++input;
        }
]==])

orvane_mend_module(core xml/juce_XmlDocument.cpp)
