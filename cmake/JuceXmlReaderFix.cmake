# The framework's XML reader hangs on a processing instruction followed by text inside an element
# (`<a><?x?>text</a>`): looking for the next child it skips the instruction, finds text, rolls back to
# before the instruction to read the text, stops at the instruction's '<' having read nothing, and
# starts again, for ever. Saved state is parsed with this reader, so a damaged or hostile blob from a
# host could freeze it. Every target of this build compiles the framework's core module with the text
# reader stepping over an instruction as it already steps over a comment.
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

orvane_mend_module(core xml/juce_XmlDocument.cpp)
