// Putting a question to the player and judging the answer.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace words {

constexpr uint8_t boardLayout = 1;
constexpr uint8_t solitaireLayout = 2;

constexpr uint8_t outcomeIncorrect = 0;
constexpr uint8_t outcomeCorrect = 1;
constexpr uint8_t outcomeQuit = 2;

void askQuestion(uint8_t category, uint8_t &outcome, uint8_t layout);

// The internal steps, each drawing into the current viewport.
void drawQuestionPanel();
void drawQuestionText(uint8_t layout);
void askTyped(uint8_t &outcome, uint8_t layout);
void askChoice(uint8_t &outcome);

// The question sentence as the panel's two lines: the text and one blank,
// cut after the last blank at or before character 47 when 48 or longer.
struct QuestionLines {
    std::string first, second;
};
QuestionLines splitQuestionLines(std::string_view sentence);

// The four-box form's choice for a click at screen column X: 1-4, or 5 for
// "Quit"; 0 where no box's zone lies.
int choiceAtColumn(int x);

// With the comforts on, the box drawn at screen pixel (X, Y): 1-4, or 5 for
// "Quit"; 0 beside every box.
int choiceBoxAt(int x, int y);

// Whether a typed answer is right: exactly the right word, or with the
// comforts on the right word in any case and with blanks around it.
bool answerIsRight(std::string_view typed, std::string_view right);

// The solitaire banner naming the category of colour slot 1.
void drawCategoryBanner();

}  // namespace words
