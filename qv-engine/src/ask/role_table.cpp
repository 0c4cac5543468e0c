// The table of word classes, kept as data: one row per word or phrase and class. A word may stand
// in several classes ("matrix" is a kind word and leads an operand); a phrase is read whole.
#include "ask/role_table.hpp"

#include <algorithm>
#include <array>
#include <string>
#include <functional>
#include <unordered_map>

namespace qv::ask {

namespace {

using enum WordClass;

constexpr auto kRows = std::to_array<RoleRow>({
    // Courtesy: asking politely, greeting, signing off, saying why the question is asked or how
    // to answer it. None of them changes what is asked or the values.
    {Courtesy, "please"}, {Courtesy, "pls"}, {Courtesy, "plz"}, {Courtesy, "kindly"}, {Courtesy, "now"},
    {Courtesy, "could you"}, {Courtesy, "can you"}, {Courtesy, "would you"}, {Courtesy, "will you"},
    {Courtesy, "i need"}, {Courtesy, "i need to"}, {Courtesy, "i need you to"}, {Courtesy, "i want to"},
    {Courtesy, "i want you to"}, {Courtesy, "i would like to"}, {Courtesy, "i would like you to"},
    {Courtesy, "i'd like to"}, {Courtesy, "i'd like you to"}, {Courtesy, "i wish to"}, {Courtesy, "help me"},
    {Courtesy, "help me to"}, {Courtesy, "please help"}, {Courtesy, "can somebody"}, {Courtesy, "can someone"},
    {Courtesy, "could somebody"}, {Courtesy, "could someone"}, {Courtesy, "can anyone"}, {Courtesy, "can anybody"},
    {Courtesy, "hi"}, {Courtesy, "hello"}, {Courtesy, "hey"}, {Courtesy, "hiya"}, {Courtesy, "yo"},
    {Courtesy, "hi there"}, {Courtesy, "hello there"}, {Courtesy, "hey there"}, {Courtesy, "greetings"},
    {Courtesy, "hope you're well"}, {Courtesy, "hope you are well"}, {Courtesy, "hope you're doing well"},
    {Courtesy, "hope you are doing well"}, {Courtesy, "good morning"}, {Courtesy, "good afternoon"}, {Courtesy, "good evening"}, {Courtesy, "good day"},
    {Courtesy, "dear tutor"}, {Courtesy, "dear teacher"}, {Courtesy, "dear professor"}, {Courtesy, "dear sir"},
    {Courtesy, "ok"}, {Courtesy, "okay"}, {Courtesy, "alright"}, {Courtesy, "hmm"},
    {Courtesy, "thanks"}, {Courtesy, "thank you"}, {Courtesy, "thanks a lot"}, {Courtesy, "thanks so much"},
    {Courtesy, "thanks in advance"}, {Courtesy, "thank you very much"}, {Courtesy, "thank you so much"},
    {Courtesy, "thank you in advance"}, {Courtesy, "many thanks"}, {Courtesy, "cheers"}, {Courtesy, "thx"},
    {Courtesy, "cheers mate"}, {Courtesy, "thanks heaps"}, {Courtesy, "much obliged"},
    {Courtesy, "ty"}, {Courtesy, "much appreciated"}, {Courtesy, "appreciate it"}, {Courtesy, "i appreciate it"},
    {Courtesy, "any help is appreciated"}, {Courtesy, "any help would be appreciated"},
    {Courtesy, "all help is appreciated"}, {Courtesy, "regards"}, {Courtesy, "best regards"},
    {Courtesy, "kind regards"}, {Courtesy, "have a nice day"}, {Courtesy, "good luck"}, {Courtesy, "that's all"},
    {Courtesy, "thats all"}, {Courtesy, "no rush"}, {Courtesy, "i'm stuck"}, {Courtesy, "im stuck"},
    {Courtesy, "i am stuck"}, {Courtesy, "quick question :"}, {Courtesy, "question :"}, {Courtesy, "exercise #"},
    {Courtesy, "problem #"}, {Courtesy, "question #"}, {Courtesy, "task #"}, {Courtesy, "task :"},
    {Courtesy, "homework :"}, {Courtesy, "for my homework"}, {Courtesy, "for homework"}, {Courtesy, "for my class"},
    {Courtesy, "for my course"}, {Courtesy, "for practice"}, {Courtesy, "for an exam"}, {Courtesy, "for my exam"},
    {Courtesy, "for the exam"}, {Courtesy, "for a test"}, {Courtesy, "for me"}, {Courtesy, "if possible"},
    {Courtesy, "if you can"}, {Courtesy, "when you have time"}, {Courtesy, "as well"}, {Courtesy, "again"},
    {Courtesy, "exactly"}, {Courtesy, "numerically"}, {Courtesy, "precisely"}, {Courtesy, "carefully"},
    {Courtesy, "quickly"}, {Courtesy, "accurately"}, {Courtesy, "by hand"}, {Courtesy, "in exact arithmetic"},
    {Courtesy, "step by step"}, {Courtesy, "show the steps"}, {Courtesy, "show your work"},
    {Courtesy, "show your working"}, {Courtesy, "show all steps"}, {Courtesy, "show all the steps"},
    {Courtesy, "show your steps"}, {Courtesy, "the following matrix :"}, {Courtesy, "the following matrices :"},
    {Courtesy, "the following vector :"}, {Courtesy, "the following vectors :"}, {Courtesy, "here's one :"},
    {Courtesy, "here is one :"}, {Courtesy, "a quick one :"}, {Courtesy, "simple one :"}, {Courtesy, "exam practice :"},
    {Courtesy, "practice problem"}, {Courtesy, "right ,"}, {Courtesy, "so ,"}, {Courtesy, "well ,"},
    {Courtesy, "um"}, {Courtesy, "umm"}, {Courtesy, "uh"}, {Courtesy, "uhh"}, {Courtesy, "er"}, {Courtesy, "erm"},
    {Courtesy, "as soon as possible"}, {Courtesy, "if that makes sense"},
    {Courtesy, "okay so"}, {Courtesy, "ok so"}, {Courtesy, "alright so"}, {Courtesy, "could you help"},
    {Courtesy, "can you help"}, {Courtesy, "could you help me"}, {Courtesy, "can you help me"},
    {Courtesy, "please help me"},
    // The context a question is asked in: a course, an exam, a time.
    {Courtesy, "linear algebra"}, {Courtesy, "numerical analysis"}, {Courtesy, "numerical methods"},
    {Courtesy, "final exam"}, {Courtesy, "next week"}, {Courtesy, "this week"}, {Courtesy, "last week"},
    // Words that may stand anywhere: openers of a yes/no question, verbs that ask or say what to
    // use, "both" and "versus" between inputs.
    {Neutral, "onto"}, {Neutral, "both"}, {Neutral, "either"}, {Neutral, "whether"}, {Neutral, "check"},
    {Neutral, "verify"}, {Neutral, "show"}, {Neutral, "decide"}, {Neutral, "test"}, {Neutral, "confirm"},
    {Neutral, "state"}, {Neutral, "express"}, {Neutral, "estimate"}, {Neutral, "predict"}, {Neutral, "are"},
    {Neutral, "vs"}, {Neutral, "versus"}, {Neutral, "apply"},
    // Kind words, and the words that may lead an operand: "the matrix A", "a vector [1, 2]".
    {Kind, "matrix"}, {Kind, "matrices"}, {Kind, "vector"}, {Kind, "vectors"},
    {Lead, "the"}, {Lead, "a"}, {Lead, "an"}, {Lead, "this"}, {Lead, "matrix"}, {Lead, "matrices"},
    {Lead, "vector"}, {Lead, "vectors"},
    {Article, "the"}, {Article, "a"}, {Article, "an"},
    {Quantifier, "each"}, {Quantifier, "every"}, {Quantifier, "all"},
    // The lexicon of changes done to a value, in their forms as verbs, nouns and adjectives.
    {Operation, "square"}, {Operation, "squared"}, {Operation, "squaring"}, {Operation, "cube"},
    {Operation, "cubed"}, {Operation, "cubing"}, {Operation, "double"}, {Operation, "doubled"},
    {Operation, "doubling"}, {Operation, "triple"}, {Operation, "tripled"}, {Operation, "tripling"},
    {Operation, "halve"}, {Operation, "halved"}, {Operation, "halving"}, {Operation, "negate"},
    {Operation, "negated"}, {Operation, "negating"}, {Operation, "invert"}, {Operation, "inverted"},
    {Operation, "inverting"}, {Operation, "transpose"}, {Operation, "transposed"}, {Operation, "transposing"},
    {Operation, "conjugate"}, {Operation, "conjugated"}, {Operation, "flip"}, {Operation, "flipped"},
    {Operation, "swap"}, {Operation, "swapped"}, {Operation, "swapping"}, {Operation, "exchange"},
    {Operation, "exchanged"}, {Operation, "interchange"}, {Operation, "interchanged"}, {Operation, "reverse"},
    {Operation, "reversed"}, {Operation, "rotate"}, {Operation, "rotated"}, {Operation, "reflect"},
    {Operation, "reflected"}, {Operation, "mirror"}, {Operation, "mirrored"}, {Operation, "scale"},
    {Operation, "scaled"}, {Operation, "shift"}, {Operation, "shifted"}, {Operation, "add"}, {Operation, "added"},
    {Operation, "subtract"}, {Operation, "subtracted"}, {Operation, "multiply"}, {Operation, "multiplied"},
    {Operation, "divide"}, {Operation, "divided"}, {Operation, "raise"}, {Operation, "raised"},
    {Operation, "normalize"}, {Operation, "normalized"}, {Operation, "normalise"}, {Operation, "normalised"},
    {Operation, "replace"}, {Operation, "replaced"}, {Operation, "set"}, {Operation, "change"},
    {Operation, "changed"}, {Operation, "increase"}, {Operation, "increased"}, {Operation, "decrease"},
    {Operation, "decreased"}, {Operation, "remove"}, {Operation, "removed"}, {Operation, "delete"},
    {Operation, "deleted"}, {Operation, "drop"}, {Operation, "dropped"}, {Operation, "append"},
    {Operation, "appended"}, {Operation, "insert"}, {Operation, "inserted"}, {Operation, "permute"},
    {Operation, "permuted"}, {Operation, "zero"}, {Operation, "zeroed"}, {Operation, "modify"},
    {Operation, "modified"}, {Operation, "alter"}, {Operation, "altered"}, {Operation, "update"},
    {Operation, "updated"}, {Operation, "adjust"}, {Operation, "adjusted"}, {Operation, "substitute"},
    {Operation, "substituted"}, {Operation, "round"}, {Operation, "rounded"}, {Operation, "perturb"},
    {Operation, "perturbed"}, {Operation, "extend"}, {Operation, "extended"}, {Operation, "sort"},
    {Operation, "sorted"}, {Operation, "shuffle"}, {Operation, "shuffled"}, {Operation, "exponentiate"},
    // The signals of a change or a condition on the values.
    {Change, "if"}, {Change, "were"}, {Change, "after"}, {Change, "once"}, {Change, "then"}, {Change, "but"},
    {Change, "instead"}, {Change, "except"}, {Change, "assuming"}, {Change, "suppose"}, {Change, "supposing"},
    {Change, "unless"}, {Change, "otherwise"}, {Change, "replaced"},
    {Change, "when"}, {Change, "whenever"}, {Change, "had"}, {Change, "imagine"}, {Change, "provided"},
    {Change, "in case"}, {Change, "as soon as"},
    // Words that point back at an input, a part of it or the result.
    {Pointer, "it"}, {Pointer, "its"}, {Pointer, "them"}, {Pointer, "this"}, {Pointer, "that"},
    {Pointer, "these"}, {Pointer, "those"}, {Pointer, "result"}, {Pointer, "answer"}, {Pointer, "row"},
    {Pointer, "rows"}, {Pointer, "column"}, {Pointer, "columns"}, {Pointer, "entry"}, {Pointer, "entries"},
    {Pointer, "element"}, {Pointer, "elements"},
    // How the capability computes: "using Gaussian elimination", "by the power method".
    {Opener, "could you"}, {Opener, "can you"}, {Opener, "would you"}, {Opener, "will you"},
    {Method, "using"}, {Method, "use"}, {Method, "by"}, {Method, "with"}, {Method, "via"}, {Method, "through"},
    {MethodNoun, "method"}, {MethodNoun, "methods"}, {MethodNoun, "algorithm"}, {MethodNoun, "technique"},
    {MethodNoun, "approach"},
    // Methods a question may name for a result that many capabilities share; none of them changes a
    // value. A capability's own method text gives the rest ("Faddeev-LeVerrier", "Jacobi rotations").
    {NamedMethod, "Gaussian elimination"}, {NamedMethod, "Gauss elimination"},
    {NamedMethod, "Gauss-Jordan elimination"}, {NamedMethod, "Gauss Jordan elimination"},
    {NamedMethod, "elimination"}, {NamedMethod, "row reduction"}, {NamedMethod, "row operations"},
    {NamedMethod, "elementary row operations"}, {NamedMethod, "row echelon form"},
    {NamedMethod, "cofactor expansion"}, {NamedMethod, "cofactors"}, {NamedMethod, "Laplace expansion"},
    {NamedMethod, "expansion by minors"}, {NamedMethod, "LU decomposition"}, {NamedMethod, "LU factorization"},
    {NamedMethod, "rule of Sarrus"}, {NamedMethod, "Sarrus rule"}, {NamedMethod, "Sarrus's rule"},
    {NamedMethod, "characteristic polynomial"}, {NamedMethod, "Cramer's rule"}, {NamedMethod, "back substitution"},
    // The words that join the inputs a run names, and the counts an operation may be written with.
    {JoiningWord, "and"}, {JoiningWord, "with"}, {JoiningWord, "onto"},
    {SmallNumber, "one"}, {SmallNumber, "two"}, {SmallNumber, "three"}, {SmallNumber, "four"}, {SmallNumber, "five"},
    {SmallNumber, "six"}, {SmallNumber, "seven"}, {SmallNumber, "eight"}, {SmallNumber, "nine"}, {SmallNumber, "ten"},
    // The words that may lead the bindings of the values, one for another: "Solve Ax = b for A =
    // ... and b = ..." is asked as well with "where", "with" or "given".
    {BindingLead, "for"}, {BindingLead, "where"}, {BindingLead, "with"}, {BindingLead, "given"},
    {BindingLead, "let"},
    {NameLead, "given"}, {NameLead, "let"}, {NameLead, "take"}, {NameLead, "consider"}, {NameLead, "define"},
    {NameLead, "look at"}, {NameLead, "start with"}, {NameLead, "here's"}, {NameLead, "here is"},
    // The function words: articles and determiners, pronouns, prepositions, conjunctions and
    // auxiliaries. The signals of a change among them ("if", "then", "when") are read first.
    {Function, "a"}, {Function, "an"}, {Function, "the"}, {Function, "some"}, {Function, "any"}, {Function, "each"},
    {Function, "every"}, {Function, "all"}, {Function, "no"}, {Function, "this"}, {Function, "that"},
    {Function, "these"}, {Function, "those"}, {Function, "such"}, {Function, "i"}, {Function, "me"}, {Function, "my"},
    {Function, "mine"}, {Function, "myself"}, {Function, "you"}, {Function, "your"}, {Function, "yours"},
    {Function, "yourself"}, {Function, "we"}, {Function, "us"}, {Function, "our"}, {Function, "ours"},
    {Function, "he"}, {Function, "him"}, {Function, "his"}, {Function, "she"}, {Function, "her"}, {Function, "it"},
    {Function, "its"}, {Function, "they"}, {Function, "them"}, {Function, "their"}, {Function, "who"},
    {Function, "whom"}, {Function, "whose"}, {Function, "which"}, {Function, "what"}, {Function, "someone"},
    {Function, "somebody"}, {Function, "anyone"}, {Function, "anybody"}, {Function, "everyone"},
    {Function, "of"}, {Function, "in"}, {Function, "on"}, {Function, "at"}, {Function, "to"}, {Function, "for"},
    {Function, "from"}, {Function, "by"}, {Function, "with"}, {Function, "about"}, {Function, "into"},
    {Function, "onto"}, {Function, "over"}, {Function, "under"}, {Function, "between"}, {Function, "through"},
    {Function, "during"}, {Function, "before"}, {Function, "above"}, {Function, "below"}, {Function, "up"},
    {Function, "down"}, {Function, "off"}, {Function, "out"}, {Function, "around"}, {Function, "across"},
    {Function, "along"}, {Function, "among"}, {Function, "per"}, {Function, "via"}, {Function, "within"},
    {Function, "upon"}, {Function, "and"}, {Function, "or"}, {Function, "nor"}, {Function, "so"},
    {Function, "because"}, {Function, "since"}, {Function, "though"}, {Function, "although"}, {Function, "while"},
    {Function, "as"}, {Function, "than"}, {Function, "whether"}, {Function, "is"}, {Function, "are"},
    {Function, "was"}, {Function, "be"}, {Function, "been"}, {Function, "being"}, {Function, "am"},
    {Function, "do"}, {Function, "does"}, {Function, "did"}, {Function, "have"}, {Function, "has"},
    {Function, "will"}, {Function, "would"}, {Function, "can"}, {Function, "could"}, {Function, "shall"},
    {Function, "should"}, {Function, "may"}, {Function, "might"}, {Function, "must"}, {Function, "i'm"},
    {Function, "im"}, {Function, "i've"}, {Function, "ive"}, {Function, "i'll"}, {Function, "i'd"},
    {Function, "it's"}, {Function, "that's"}, {Function, "we're"}, {Function, "you're"}, {Function, "don't"},
    {Function, "dont"}, {Function, "not"}, {Function, "just"}, {Function, "also"}, {Function, "very"},
    {Function, "too"}, {Function, "here"}, {Function, "there"}, {Function, "how"},
    // Ordinals that tell one input from another: "the first vector ... and the second vector".
    {Function, "first"}, {Function, "second"}, {Function, "other"}, {Function, "last"}, {Function, "former"},
    {Function, "latter"},
    // The number words: a capability's own ("two" of "Dot product of two vectors") names it only
    // where the question asks.
    {NumberWord, "one"}, {NumberWord, "two"}, {NumberWord, "three"}, {NumberWord, "four"}, {NumberWord, "five"},
    {NumberWord, "six"}, {NumberWord, "seven"}, {NumberWord, "eight"}, {NumberWord, "nine"}, {NumberWord, "ten"},
    {NumberWord, "hundred"}, {NumberWord, "thousand"}, {NumberWord, "half"}, {NumberWord, "third"},
    {NumberWord, "quarter"},
    // The words that negate or exclude what they stand before, as typed and without their
    // apostrophes ("don't", "dont"); a direction of turning excludes the other one.
    {Negation, "no"}, {Negation, "not"}, {Negation, "nor"}, {Negation, "cant"}, {Negation, "dont"},
    {Negation, "isnt"}, {Negation, "wont"}, {Negation, "omit"}, {Negation, "never"}, {Negation, "arent"},
    {Negation, "except"}, {Negation, "ignore"}, {Negation, "rather"}, {Negation, "cannot"}, {Negation, "doesnt"},
    {Negation, "without"}, {Negation, "neither"}, {Negation, "instead"}, {Negation, "neglect"},
    {Negation, "ignoring"}, {Negation, "shouldnt"}, {Negation, "omitting"}, {Negation, "excluding"},
    {Negation, "clockwise"}, {Negation, "neglecting"}, {Negation, "anticlockwise"}, {Negation, "counterclockwise"},
    {Negation, "can't"}, {Negation, "don't"}, {Negation, "isn't"}, {Negation, "won't"}, {Negation, "aren't"},
    {Negation, "doesn't"}, {Negation, "shouldn't"},
    // The determiners and ordinals that "one" may follow as a pronoun, the asker as an object and
    // the subjects of a sentence that tells what happened ("My teacher gave us this:").
    {Determiner, "this"}, {Determiner, "that"}, {Determiner, "the"}, {Determiner, "a"}, {Determiner, "an"},
    {Determiner, "another"}, {Determiner, "each"}, {Determiner, "which"}, {Determiner, "every"},
    {Determiner, "any"}, {Determiner, "no"}, {Determiner, "next"}, {Determiner, "last"}, {Determiner, "first"},
    {Determiner, "second"}, {Determiner, "other"}, {Determiner, "same"},
    {Asker, "me"}, {Asker, "us"},
    {Subject, "i"}, {Subject, "we"}, {Subject, "you"}, {Subject, "he"}, {Subject, "she"}, {Subject, "they"},
    {Subject, "someone"}, {Subject, "somebody"},
    // The verbs that introduce a value written right after them: "Take the matrix [...]."
    {Introducing, "take"}, {Introducing, "consider"}, {Introducing, "start with"}, {Introducing, "look at"},
    {Introducing, "here is"}, {Introducing, "here's"},
    // The words of the asker's knowing that a negation before them hedges, with a word of degree
    // between them or not: "I'm not sure", "I'm not quite sure".
    {Degree, "quite"}, {Degree, "so"}, {Degree, "too"}, {Degree, "very"}, {Degree, "entirely"},
    {Degree, "totally"}, {Degree, "completely"},
    {Knowing, "sure"}, {Knowing, "certain"}, {Knowing, "know"}, {Knowing, "understand"}, {Knowing, "remember"},
    {Knowing, "unsure"}, {Knowing, "confused"},
    // The verbs of asking, needing, helping and studying, in the forms a question writes them.
    {Helper, "need"}, {Helper, "needs"}, {Helper, "needed"}, {Helper, "want"}, {Helper, "wants"},
    {Helper, "wanted"}, {Helper, "help"}, {Helper, "helps"}, {Helper, "helping"}, {Helper, "like"},
    {Helper, "know"}, {Helper, "study"}, {Helper, "studying"}, {Helper, "prepare"}, {Helper, "preparing"},
    {Helper, "finish"}, {Helper, "finishing"}, {Helper, "finished"}, {Helper, "done"}, {Helper, "stop"},
    {Helper, "learn"}, {Helper, "learning"}, {Helper, "understand"}, {Helper, "practice"}, {Helper, "practise"},
    {Helper, "practicing"}, {Helper, "practising"}, {Helper, "review"}, {Helper, "reviewing"}, {Helper, "revise"},
    {Helper, "revising"}, {Helper, "wonder"}, {Helper, "wondering"}, {Helper, "think"}, {Helper, "try"},
    {Helper, "trying"}, {Helper, "attempt"}, {Helper, "attempting"}, {Helper, "hope"}, {Helper, "appreciate"}, {Helper, "mind"}, {Helper, "working"},
    {Helper, "doing"}, {Helper, "got"}, {Helper, "stuck"}, {Helper, "confused"}, {Helper, "curious"},
    {Helper, "sure"}, {Helper, "unsure"}, {Helper, "certain"}, {Helper, "ask"}, {Helper, "asking"}, {Helper, "asked"},
    {Helper, "answered"}, {Helper, "thank"}, {Helper, "due"},
    // ... and of the asker's own thinking, saying and being told, which hedge what is asked: "I
    // guess I should", "I was told to", "I'm supposed to", "The exercise says to".
    {Helper, "guess"}, {Helper, "tell"}, {Helper, "told"}, {Helper, "say"}, {Helper, "says"}, {Helper, "said"},
    {Helper, "supposed"}, {Helper, "require"}, {Helper, "expect"}, {Helper, "meant"}, {Helper, "plan"},
    {Helper, "intend"}, {Helper, "cover"}, {Helper, "discuss"},
    // Time and manner.
    {TimeManner, "today"}, {TimeManner, "tonight"}, {TimeManner, "tomorrow"}, {TimeManner, "now"},
    {TimeManner, "soon"}, {TimeManner, "later"}, {TimeManner, "asap"}, {TimeManner, "quickly"},
    {TimeManner, "carefully"}, {TimeManner, "exactly"}, {TimeManner, "precisely"}, {TimeManner, "briefly"},
    {TimeManner, "clearly"}, {TimeManner, "again"}, {TimeManner, "really"}, {TimeManner, "actually"},
    {TimeManner, "still"}, {TimeManner, "already"}, {TimeManner, "tonight"}, {TimeManner, "week"},
    {TimeManner, "weekend"}, {TimeManner, "morning"}, {TimeManner, "evening"}, {TimeManner, "accurately"},
    {TimeManner, "quick"}, {TimeManner, "fast"},
    // Asking without a question verb.
    {Asking, "show me"}, {Asking, "tell me"}, {Asking, "give me"}, {Asking, "would you mind computing"},
    {Asking, "would you mind finding"}, {Asking, "would you mind calculating"}, {Asking, "do you mind computing"},
    {Asking, "i'd like to know"}, {Asking, "i would like to know"}, {Asking, "i want to know"},
    {Asking, "i need to know"}, {Asking, "let me know"}, {Asking, "i want to see"}, {Asking, "i'd like to see"},
    {Asking, "i would like to see"}, {Asking, "i'd like"}, {Asking, "what's"},
    {Asking, "whats"}, {Asking, "work out"}, {Asking, "figure out"}, {Asking, "i need"}, {Asking, "i want"},
    // Asking for the answer as something to have, or whether the one asked is able to give it.
    {Asking, "can i get"}, {Asking, "could i get"}, {Asking, "can i have"}, {Asking, "could i have"},
    {Asking, "may i have"}, {Asking, "would you be able to"}, {Asking, "could you be able to"},
    {Asking, "are you able to"}, {Asking, "be able to"}, {Asking, "i wonder if you could"},
    {Asking, "i was wondering if you could"}, {Asking, "any chance you could"},
    // The same once a courtesy phrase before them is taken off ("would you", "I'd like to").
    {Asking, "mind computing"}, {Asking, "mind finding"}, {Asking, "mind calculating"}, {Asking, "know"},
    // Taken off the start of a question before its form is matched.
    {Filler, "please"}, {Filler, "can you"}, {Filler, "could you"}, {Filler, "what is"}, {Filler, "what are"},
    {Filler, "what's"}, {Filler, "whats"}, {Filler, "find"}, {Filler, "compute"}, {Filler, "calculate"},
    {Filler, "determine"}, {Filler, "evaluate"}, {Filler, "give"}, {Filler, "get"}, {Filler, "obtain"},
    {Filler, "tell me"}, {Filler, "work out"}, {Filler, "me"}, {Filler, "the"}, {Filler, "list"},
    {Filler, "test whether"}, {Filler, "check whether"}, {Filler, "decide whether"}, {Filler, "verify whether"},
    {Filler, "test if"}, {Filler, "check if"}, {Filler, "whether"},
    // Where a word stands shows what it is: a word that may be a verb is one after an auxiliary, a
    // modal, "to" or a subject ("is offset", "to compress", "someone bumps") and before the object
    // it opens ("compress the outcome", "offset it"); a word that may be a noun is one after an
    // article, a possessive or a preposition ("the test", "for class").
    {VerbLead, "is"}, {VerbLead, "are"}, {VerbLead, "was"}, {VerbLead, "were"}, {VerbLead, "be"}, {VerbLead, "been"},
    {VerbLead, "being"}, {VerbLead, "am"}, {VerbLead, "get"}, {VerbLead, "gets"}, {VerbLead, "got"}, {VerbLead, "to"},
    {VerbLead, "will"}, {VerbLead, "would"}, {VerbLead, "can"}, {VerbLead, "could"}, {VerbLead, "should"},
    {VerbLead, "must"}, {VerbLead, "may"}, {VerbLead, "might"}, {VerbLead, "i"}, {VerbLead, "you"}, {VerbLead, "we"},
    {VerbLead, "they"}, {VerbLead, "he"}, {VerbLead, "she"}, {VerbLead, "it"}, {VerbLead, "someone"},
    {VerbLead, "somebody"}, {VerbLead, "please"}, {VerbLead, "then"}, {VerbLead, "let's"}, {VerbLead, "lets"},
    {ObjectLead, "the"}, {ObjectLead, "a"}, {ObjectLead, "an"}, {ObjectLead, "it"}, {ObjectLead, "them"},
    {ObjectLead, "this"}, {ObjectLead, "that"}, {ObjectLead, "these"}, {ObjectLead, "those"}, {ObjectLead, "its"},
    {ObjectLead, "my"}, {ObjectLead, "your"}, {ObjectLead, "our"}, {ObjectLead, "their"}, {ObjectLead, "each"},
    {ObjectLead, "every"}, {ObjectLead, "all"}, {ObjectLead, "everything"},
    {NounLead, "the"}, {NounLead, "a"}, {NounLead, "an"}, {NounLead, "my"}, {NounLead, "your"}, {NounLead, "our"},
    {NounLead, "his"}, {NounLead, "her"}, {NounLead, "their"}, {NounLead, "its"}, {NounLead, "this"},
    {NounLead, "some"}, {NounLead, "any"}, {NounLead, "each"}, {NounLead, "every"}, {NounLead, "no"},
    {NounLead, "for"}, {NounLead, "of"}, {NounLead, "in"}, {NounLead, "on"}, {NounLead, "at"}, {NounLead, "from"},
    {NounLead, "with"}, {NounLead, "about"}, {NounLead, "into"}, {NounLead, "during"}, {NounLead, "per"},
    // The words that go with a numbered noun of context before it.
    {ContextLead, "for"}, {ContextLead, "from"}, {ContextLead, "in"}, {ContextLead, "of"}, {ContextLead, "on"},
    {ContextLead, "my"}, {ContextLead, "our"}, {ContextLead, "the"}, {ContextLead, "a"}, {ContextLead, "an"},
    {ContextLead, "this"},
    // The words after which a verb stands as an infinitive: the asker's own words before it ("I
    // think I need to find ...", "I guess I should use ...") hedge what it asks.
    {Modal, "to"}, {Modal, "should"}, {Modal, "must"}, {Modal, "could"}, {Modal, "would"}, {Modal, "can"},
    {Modal, "will"}, {Modal, "shall"}, {Modal, "may"}, {Modal, "might"},
    // The noun-phrase reader's words, each table in its fixed order: the question verbs that
    // introduce the asked quantity; the words that, opening a question without one, mean it names
    // nothing to compute; the words passed over before a phrase's head, those that end the head, and
    // those that open and fill its complement.
    {QuestionVerb, "how"}, {QuestionVerb, "what"}, {QuestionVerb, "find"}, {QuestionVerb, "give"},
    {QuestionVerb, "which"}, {QuestionVerb, "state"}, {QuestionVerb, "obtain"}, {QuestionVerb, "compute"},
    {QuestionVerb, "express"}, {QuestionVerb, "predict"}, {QuestionVerb, "estimate"}, {QuestionVerb, "evaluate"},
    {QuestionVerb, "calculate"}, {QuestionVerb, "determine"},
    {SentenceOpener, "verify"}, {SentenceOpener, "check"}, {SentenceOpener, "show"}, {SentenceOpener, "prove"},
    {SentenceOpener, "decide"}, {SentenceOpener, "test"}, {SentenceOpener, "confirm"}, {SentenceOpener, "is"},
    {SentenceOpener, "are"}, {SentenceOpener, "does"}, {SentenceOpener, "do"}, {SentenceOpener, "can"},
    {SentenceOpener, "will"}, {SentenceOpener, "would"}, {SentenceOpener, "should"}, {SentenceOpener, "could"},
    {SentenceOpener, "if"}, {SentenceOpener, "given"}, {SentenceOpener, "suppose"}, {SentenceOpener, "assume"},
    {SentenceOpener, "consider"}, {SentenceOpener, "let"}, {SentenceOpener, "use"}, {SentenceOpener, "using"},
    {SentenceOpener, "with"}, {SentenceOpener, "for"}, {SentenceOpener, "in"}, {SentenceOpener, "a"},
    {SentenceOpener, "an"}, {SentenceOpener, "there"}, {SentenceOpener, "we"}, {SentenceOpener, "i"},
    {SentenceOpener, "you"}, {SentenceOpener, "they"}, {SentenceOpener, "it"}, {SentenceOpener, "here"},
    {SentenceOpener, "this"}, {SentenceOpener, "that"}, {SentenceOpener, "these"}, {SentenceOpener, "those"},
    {SentenceOpener, "imagine"}, {SentenceOpener, "assess"}, {SentenceOpener, "tell"}, {SentenceOpener, "say"},
    {SentenceOpener, "on"}, {SentenceOpener, "at"}, {SentenceOpener, "after"}, {SentenceOpener, "when"},
    {SentenceOpener, "two"}, {SentenceOpener, "three"},
    {PhraseFiller, "a"}, {PhraseFiller, "is"}, {PhraseFiller, "an"}, {PhraseFiller, "be"}, {PhraseFiller, "are"},
    {PhraseFiller, "was"}, {PhraseFiller, "the"}, {PhraseFiller, "its"}, {PhraseFiller, "new"},
    {PhraseFiller, "were"}, {PhraseFiller, "this"}, {PhraseFiller, "that"}, {PhraseFiller, "will"},
    {PhraseFiller, "much"}, {PhraseFiller, "many"}, {PhraseFiller, "their"}, {PhraseFiller, "these"},
    {PhraseFiller, "would"}, {PhraseFiller, "value"}, {PhraseFiller, "exact"}, {PhraseFiller, "total"},
    {PhraseFiller, "values"}, {PhraseFiller, "needed"}, {PhraseFiller, "required"}, {PhraseFiller, "expected"},
    {PhraseFiller, "resulting"}, {PhraseFiller, "numerical"}, {PhraseFiller, "approximate"},
    {PhraseFiller, "corresponding"},
    {PhraseBoundary, "given"}, {PhraseBoundary, "with"}, {PhraseBoundary, "when"}, {PhraseBoundary, "if"},
    {PhraseBoundary, "where"}, {PhraseBoundary, "using"}, {PhraseBoundary, "that"}, {PhraseBoundary, "which"},
    {PhraseBoundary, "whose"}, {PhraseBoundary, "assuming"}, {PhraseBoundary, "for"}, {PhraseBoundary, "from"},
    {PhraseBoundary, "of"}, {PhraseBoundary, "in"}, {PhraseBoundary, "at"}, {PhraseBoundary, "to"},
    {PhraseBoundary, "by"}, {PhraseBoundary, "on"}, {PhraseBoundary, "after"}, {PhraseBoundary, "before"},
    {PhraseBoundary, "under"}, {PhraseBoundary, "between"}, {PhraseBoundary, "while"}, {PhraseBoundary, "as"},
    {PhraseBoundary, "than"}, {PhraseBoundary, "and"}, {PhraseBoundary, "or"}, {PhraseBoundary, "is"},
    {PhraseBoundary, "are"}, {PhraseBoundary, "was"}, {PhraseBoundary, "were"}, {PhraseBoundary, "be"},
    {PhraseBoundary, "will"}, {PhraseBoundary, "does"}, {PhraseBoundary, "do"}, {PhraseBoundary, "would"},
    {PhraseBoundary, "should"}, {PhraseBoundary, "can"}, {PhraseBoundary, "could"}, {PhraseBoundary, "must"},
    {PhraseBoundary, "has"}, {PhraseBoundary, "have"}, {PhraseBoundary, "had"}, {PhraseBoundary, "about"},
    {PhraseBoundary, "around"}, {PhraseBoundary, "over"}, {PhraseBoundary, "across"}, {PhraseBoundary, "among"},
    {PhraseBoundary, "within"}, {PhraseBoundary, "per"}, {PhraseBoundary, "versus"}, {PhraseBoundary, "vs"},
    {PhraseBoundary, "into"}, {PhraseBoundary, "onto"}, {PhraseBoundary, "through"},
    {ComplementLead, "of"}, {ComplementLead, "in"}, {ComplementLead, "for"}, {ComplementLead, "about"},
    {ComplementLead, "around"},
    {ComplementFiller, "a"}, {ComplementFiller, "an"}, {ComplementFiller, "of"}, {ComplementFiller, "the"},
    {ComplementFiller, "its"}, {ComplementFiller, "for"}, {ComplementFiller, "this"}, {ComplementFiller, "each"},
    {ComplementFiller, "these"}, {ComplementFiller, "their"},
    // The words of arithmetic: a reading whose capability lacks one of them asks for something
    // else, however common the word is.
    {Arithmetic, "divided"}, {Arithmetic, "divide"}, {Arithmetic, "ratio"}, {Arithmetic, "times"},
    {Arithmetic, "plus"}, {Arithmetic, "minus"}, {Arithmetic, "multiplied"}, {Arithmetic, "multiply"},
    {Arithmetic, "product"}, {Arithmetic, "squared"}, {Arithmetic, "square"}, {Arithmetic, "root"},
    {Arithmetic, "twice"}, {Arithmetic, "double"}, {Arithmetic, "triple"}, {Arithmetic, "half"},
    {Arithmetic, "adding"}, {Arithmetic, "add"}, {Arithmetic, "subtract"}, {Arithmetic, "subtracting"},
    {Arithmetic, "difference"}, {Arithmetic, "quotient"}, {Arithmetic, "reciprocal"}, {Arithmetic, "inverse"},
    {Arithmetic, "percent"}, {Arithmetic, "percentage"}, {Arithmetic, "fraction"}, {Arithmetic, "proportion"},
    {Arithmetic, "total"}, {Arithmetic, "combined"},
    // The function words the lexical database lacks: typed rightly, each is still near some other
    // word ("everything" to "everting"), and none is mended.
    {LexiconGap, "against"}, {LexiconGap, "albeit"}, {LexiconGap, "amid"}, {LexiconGap, "amidst"},
    {LexiconGap, "amongst"}, {LexiconGap, "anything"}, {LexiconGap, "else"}, {LexiconGap, "yourselves"}, {LexiconGap, "beside"}, {LexiconGap, "cannot"},
    {LexiconGap, "everybody"}, {LexiconGap, "everything"}, {LexiconGap, "hers"}, {LexiconGap, "herself"},
    {LexiconGap, "himself"}, {LexiconGap, "itself"}, {LexiconGap, "lest"}, {LexiconGap, "oneself"},
    {LexiconGap, "others"}, {LexiconGap, "ought"}, {LexiconGap, "ourselves"}, {LexiconGap, "something"},
    {LexiconGap, "theirs"}, {LexiconGap, "themselves"}, {LexiconGap, "thru"}, {LexiconGap, "toward"},
    {LexiconGap, "towards"}, {LexiconGap, "until"}, {LexiconGap, "unto"}, {LexiconGap, "whereas"},
    {LexiconGap, "whereby"}, {LexiconGap, "wherein"}, {LexiconGap, "whichever"}, {LexiconGap, "whilst"},
    {LexiconGap, "whoever"}, {LexiconGap, "whomever"}, {LexiconGap, "without"}, {LexiconGap, "isnt"},
    {LexiconGap, "arent"}, {LexiconGap, "wasnt"}, {LexiconGap, "werent"}, {LexiconGap, "doesnt"},
    {LexiconGap, "didnt"}, {LexiconGap, "hasnt"}, {LexiconGap, "havent"}, {LexiconGap, "hadnt"},
    {LexiconGap, "wouldnt"}, {LexiconGap, "shouldnt"}, {LexiconGap, "couldnt"}, {LexiconGap, "mustnt"},
    {LexiconGap, "shant"}, {LexiconGap, "youre"}, {LexiconGap, "youve"}, {LexiconGap, "theyre"},
    {LexiconGap, "theyve"}, {LexiconGap, "weve"}, {LexiconGap, "heres"}, {LexiconGap, "theres"}, {LexiconGap, "lets"},
    {LexiconGap, "gonna"}, {LexiconGap, "wanna"}, {LexiconGap, "gotta"},
});

constexpr std::size_t kClasses = static_cast<std::size_t>(WordClass::Count);

struct Tables {
  std::unordered_map<std::string, ClassBits, WordHash, std::equal_to<>> words;  // one-word rows: a bit per class
  std::array<std::vector<Tokens>, kClasses> phrases;
};

const Tables& tables() {
  static const Tables built = [] {
    Tables t;
    for (const RoleRow& row : kRows) {
      Tokens phrase = tokenize(row.written);
      const auto c = static_cast<std::size_t>(row.word_class);
      if (phrase.size() == 1 && phrase[0].is_word()) t.words[phrase[0].lower] |= ClassBits{1} << c;
      t.phrases[c].push_back(std::move(phrase));
    }
    // The stop words are the scoring's own table, read here as they are; one that the tokeniser
    // reads as more than one token is never the word of a token.
    for (std::string_view word : stop_words())
      if (const Tokens stop = tokenize(word); stop.size() == 1 && stop[0].is_word())
        t.words[stop[0].lower] |= ClassBits{1} << static_cast<std::size_t>(StopWord);
    for (std::vector<Tokens>& phrases : t.phrases)
      std::ranges::stable_sort(phrases, [](const Tokens& a, const Tokens& b) { return a.size() > b.size(); });
    return t;
  }();
  return built;
}

}  // namespace

std::span<const RoleRow> role_rows() { return kRows; }

bool word_in_class(std::string_view lower, WordClass word_class) {
  const auto& words = tables().words;
  const auto found = words.find(lower);
  return found != words.end() && in_class(found->second, word_class);
}

const std::vector<Tokens>& class_phrases(WordClass word_class) {
  return tables().phrases[static_cast<std::size_t>(word_class)];
}

bool phrase_matches(const Tokens& phrase, std::span<const Token> question, std::size_t at) {
  if (at + phrase.size() > question.size()) return false;
  for (std::size_t k = 0; k < phrase.size(); ++k) {
    const Token& p = phrase[k];
    const Token& q = question[at + k];
    if (p.is_symbol("#")) {
      if (q.kind != TokenKind::Number) return false;
    } else if (p.kind != q.kind || p.lower != q.lower) {
      return false;
    }
  }
  return true;
}

std::vector<ClassBits> token_classes(std::span<const Token> question) {
  std::vector<ClassBits> bits(question.size(), 0);
  const Tables& t = tables();
  for (std::size_t i = 0; i < question.size(); ++i) {
    if (!question[i].is_word()) continue;
    if (const auto found = t.words.find(question[i].lower); found != t.words.end()) bits[i] |= found->second;
  }
  for (std::size_t c = 0; c < kClasses; ++c)
    for (const Tokens& phrase : t.phrases[c]) {
      if (phrase.size() < 2) break;  // longest first: the one-word rows are read above
      for (std::size_t i = 0; i + phrase.size() <= question.size(); ++i)
        if (phrase_matches(phrase, question, i))
          for (std::size_t k = i; k < i + phrase.size(); ++k) bits[k] |= ClassBits{1} << c;
    }
  return bits;
}

std::size_t asking_phrase_end(std::span<const Token> question, std::size_t at) {
  for (const Tokens& phrase : class_phrases(WordClass::Asking)) {
    if (!phrase_matches(phrase, question, at)) continue;
    // "I need it for tomorrow", "I want this by Monday": a phrase whose object points back at the
    // answer asks for nothing new.
    const std::size_t end = at + phrase.size();
    if (end < question.size() && question[end].is_word() && question[end].lower != "its" &&
        word_in_class(question[end].lower, WordClass::Pointer) && word_in_class(question[end].lower, WordClass::Function))
      return 0;
    return end;
  }
  return 0;
}

QuestionRoles question_roles(std::span<const Token> question) {
  QuestionRoles roles{token_classes(question), std::vector<bool>(question.size(), false)};
  for (std::size_t k = 0; k < question.size(); ++k)
    for (std::size_t end = asking_phrase_end(question, k), j = k; j < end; ++j) roles.asking[j] = true;
  return roles;
}

}  // namespace qv::ask
